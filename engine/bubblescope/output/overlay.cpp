#include "bubblescope/output/overlay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace bubblescope {
namespace {

// BGR colours: a chosen answer green, a doubtful one orange, a double mark red, an empty bubble grey.
const cv::Scalar kChosen(60, 170, 40);
const cv::Scalar kSuspect(0, 150, 255);
const cv::Scalar kDouble(40, 40, 220);
const cv::Scalar kEmpty(170, 170, 170);
const cv::Scalar kAnswerGrid(200, 120, 20);
const cv::Scalar kOtherGrid(160, 160, 160);

cv::Scalar colourFor(const QuestionDecision& d, int choice) {
    const bool involved = std::find(d.choices.begin(), d.choices.end(), choice) != d.choices.end();
    switch (d.suspect) {
    case SuspectKind::doubleMark:
        if (involved) {
            return kDouble;
        }
        break;
    case SuspectKind::faintSecond:
    case SuspectKind::ambiguous:
        if (involved) {
            return d.choice == choice ? kChosen : kSuspect;
        }
        break;
    case SuspectKind::none:
        break;
    }
    return d.choice == choice ? kChosen : kEmpty;
}

// One outline or circle of the overlay, in flat-sheet pixels.
struct Mark {
    bool circle = false;
    cv::Point2f a, b; // rectangle corners, or the circle's centre in a
    int radius = 0;
    int thickness = 1;
    cv::Scalar bgr;
};

std::vector<Mark> overlayMarks(const AnswerReading& reading, int sheetWidth) {
    std::vector<Mark> marks;
    const int thick = std::max(1, static_cast<int>(std::lround(sheetWidth / 700.0)));
    for (std::size_t g = 0; g < reading.grids.size(); ++g) {
        const bool answer = std::find(reading.layout.blocks.begin(), reading.layout.blocks.end(),
                                      static_cast<int>(g)) != reading.layout.blocks.end();
        const cv::Rect2f b = reading.grids[g].bounds();
        const float pad = 0.3f * reading.grids[g].diameter;
        marks.push_back({false,
                         {b.x - pad, b.y - pad},
                         {b.x + b.width + pad, b.y + b.height + pad},
                         0,
                         thick,
                         answer ? kAnswerGrid : kOtherGrid});
    }
    for (std::size_t q = 0; q < reading.layout.questions.size(); ++q) {
        const QuestionSlot& slot = reading.layout.questions[q];
        if (slot.grid < 0) {
            continue;
        }
        const BubbleGrid& grid = reading.grids[slot.grid];
        const int radius = std::max(2, static_cast<int>(std::lround(0.62f * grid.diameter)));
        for (int c = 0; c < grid.cols; ++c) {
            const cv::Scalar colour = colourFor(reading.decisions[q], c);
            const bool strong = colour != kEmpty;
            marks.push_back({true, grid.at(slot.row, c), {}, radius, strong ? thick + 1 : thick, colour});
        }
    }
    return marks;
}

// Every ring of a grid has the same radius and line: each (radius, line) is drawn once into a mask,
// which is then stamped at every centre. A thick circle is traced as a polygon of thick segments, and
// tracing it anew for every bubble on three planes cost as much as encoding the overlay.
class RingStamps {
public:
    const cv::Mat& at(int radius, int thickness) {
        cv::Mat& mask = masks_[{radius, thickness}];
        if (mask.empty()) {
            const int half = radius + thickness;
            mask = cv::Mat::zeros(2 * half + 1, 2 * half + 1, CV_8UC1);
            cv::circle(mask, {half, half}, radius, cv::Scalar(255), thickness, cv::LINE_8);
        }
        return mask;
    }

private:
    std::map<std::pair<int, int>, cv::Mat> masks_;
};

// Draws every mark on `image` at `scale` of the flat sheet's pixels, each in colour(mark).
template <typename Colour>
void drawMarks(cv::Mat& image, const std::vector<Mark>& marks, double scale, Colour colour) {
    RingStamps stamps;
    for (const Mark& m : marks) {
        const int thickness = std::max(1, static_cast<int>(std::lround(m.thickness * scale)));
        if (m.circle) {
            const int radius = std::max(1, static_cast<int>(std::lround(m.radius * scale)));
            drawRing(image, cv::Point(m.a * scale), radius, thickness, colour(m),
                     stamps.at(radius, thickness));
        } else {
            cv::rectangle(image, m.a * scale, m.b * scale, colour(m), thickness, cv::LINE_8);
        }
    }
}

// JFIF's full-range Y'CbCr, the one a JPEG decoder inverts.
cv::Vec3d toYcc(const cv::Scalar& bgr) {
    const double b = bgr[0], g = bgr[1], r = bgr[2];
    return {0.299 * r + 0.587 * g + 0.114 * b, 128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b,
            128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b};
}

} // namespace

cv::Size shownSize(cv::Size size, int maxLongSide) {
    const int longSide = std::max(size.width, size.height);
    if (maxLongSide <= 0 || longSide <= maxLongSide) {
        return size;
    }
    const double scale = static_cast<double>(maxLongSide) / longSide;
    return {std::max(1, static_cast<int>(std::lround(size.width * scale))),
            std::max(1, static_cast<int>(std::lround(size.height * scale)))};
}

void drawRing(cv::Mat& image, cv::Point centre, int radius, int thickness, const cv::Scalar& colour,
              const cv::Mat& stamp) {
    if (stamp.empty()) {
        cv::circle(image, centre, radius, colour, thickness, cv::LINE_8);
        return;
    }
    const int half = stamp.cols / 2;
    const cv::Rect placed(centre.x - half, centre.y - half, stamp.cols, stamp.rows);
    const cv::Rect inside = placed & cv::Rect(0, 0, image.cols, image.rows);
    if (inside.empty()) {
        return;
    }
    image(inside).setTo(colour, stamp(inside - placed.tl()));
}

cv::Mat drawOverlay(const cv::Mat& flat, const AnswerReading& reading) {
    cv::Mat out;
    if (flat.channels() == 1) {
        cv::cvtColor(flat, out, cv::COLOR_GRAY2BGR);
    } else {
        out = flat.clone();
    }
    drawMarks(out, overlayMarks(reading, out.cols), 1.0, [](const Mark& m) { return m.bgr; });
    return out;
}

imageio::YccPlanes drawOverlayPlanes(const cv::Mat& flatGrey, const AnswerReading& reading, int maxLongSide) {
    const cv::Size size = shownSize(flatGrey.size(), maxLongSide);
    const double scale = size == flatGrey.size()
                             ? 1.0
                             : static_cast<double>(maxLongSide) / std::max(flatGrey.cols, flatGrey.rows);
    imageio::YccPlanes planes = imageio::YccPlanes::grey(size.width, size.height);
    // The luma plane is the sheet itself; its padding (odd sides) repeats the last row and column.
    cv::Mat luma = planes.y(cv::Rect(cv::Point(), size));
    if (scale < 1.0) {
        // Bilinear: the overlay is only looked at, and area averaging at a fractional factor (about 0.8
        // here) costs several times the drawing and a good share of the encoding.
        cv::resize(flatGrey, luma, size, 0, 0, cv::INTER_LINEAR);
    } else {
        flatGrey.copyTo(luma);
    }
    if (planes.y.cols > size.width) {
        planes.y.col(size.width - 1).copyTo(planes.y.col(size.width));
    }
    if (planes.y.rows > size.height) {
        planes.y.row(size.height - 1).copyTo(planes.y.row(size.height));
    }
    const std::vector<Mark> marks = overlayMarks(reading, flatGrey.cols);
    drawMarks(planes.y, marks, scale, [](const Mark& m) { return cv::Scalar(toYcc(m.bgr)[0]); });
    drawMarks(planes.cb, marks, scale / 2, [](const Mark& m) { return cv::Scalar(toYcc(m.bgr)[1]); });
    drawMarks(planes.cr, marks, scale / 2, [](const Mark& m) { return cv::Scalar(toYcc(m.bgr)[2]); });
    return planes;
}

} // namespace bubblescope
