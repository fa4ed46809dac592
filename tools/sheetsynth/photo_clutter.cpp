/*
 * Draws clutter into a photo frame in place: ruled notebook pages, and loose things such as pens,
 * mugs and books. Sizes are chosen in millimetres and scaled by pxPerMm. Most shapes start as a
 * turned rectangle whose corners keep a fixed order, so details can be placed along its own sides.
 * A shadow goes down before the thing that casts it, and later things cover earlier ones. Both
 * drawing functions return a JSON record of what they drew.
 */
#include "photo_clutter.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace sheetsynth {
namespace {

// A point in the frame beside the page rather than under it, where a thing on the desk shows.
cv::Point2d besidePage(cv::Size frame, cv::Rect2d box, Random& rng) {
    cv::Point2d at;
    // Only the middle 70% of the page's box is avoided, so things may overlap the page's rim.
    // After 12 failed attempts the last point is kept, even if it lies inside.
    const cv::Rect2d core(box.x + box.width * 0.15, box.y + box.height * 0.15, box.width * 0.7, box.height * 0.7);
    for (int attempt = 0; attempt < 12; ++attempt) {
        // Reaches 10% past the frame on each side, so that some things are cut off by its edge.
        at = {rng.uniform(-0.1, 1.1) * frame.width, rng.uniform(-0.1, 1.1) * frame.height};
        if (!core.contains(at))
            break;
    }
    return at;
}

// Before turning, the corners run top left, top right, bottom right, bottom left. Callers rely on
// this: q[1] - q[0] is the width direction and q[3] - q[0] the height direction.
std::array<cv::Point2d, 4> turnedRect(cv::Point2d centre, cv::Size2d size, double angle) {
    const cv::Point2d a(std::cos(angle), std::sin(angle)), b(-std::sin(angle), std::cos(angle));
    const cv::Point2d x = a * (size.width / 2), y = b * (size.height / 2);
    return {centre - x - y, centre + x - y, centre + x + y, centre - x + y};
}

void fillQuad(cv::Mat& frame, const std::array<cv::Point2d, 4>& q, cv::Scalar colour) {
    std::vector<cv::Point> poly;
    for (const auto& p : q)
        poly.emplace_back(p);
    cv::fillConvexPoly(frame, poly, colour, cv::LINE_AA);
}

// A soft shadow under a thing lying on the desk.
void dropShadow(cv::Mat& frame, const std::array<cv::Point2d, 4>& q, double px) {
    // `px` sets both the shadow's offset and its blur. It darkens the area under the thing too, so
    // it has to be drawn first.
    cv::Mat mask = cv::Mat::zeros(frame.size(), CV_8U);
    std::vector<cv::Point> poly;
    for (const auto& p : q)
        poly.emplace_back(p + cv::Point2d(px * 0.6, px));
    // A mask value of 90 darkens by 90 / 255, about 35%: a pixel of 200 becomes 129 in the core of
    // the shadow.
    cv::fillConvexPoly(mask, poly, cv::Scalar(90));
    const cv::Rect roi = cv::boundingRect(poly) & cv::Rect(0, 0, frame.cols, frame.rows);
    if (roi.empty())
        return;
    const int pad = int(std::max(2.0, px * 2));
    // Limits the blur and the blending to the surroundings of the shape. `m` is a view into
    // `mask`, so the blurred values can be read from `mask` in frame coordinates below.
    const cv::Rect grown = cv::Rect(roi.x - pad, roi.y - pad, roi.width + 2 * pad, roi.height + 2 * pad) &
                           cv::Rect(0, 0, frame.cols, frame.rows);
    cv::Mat m = mask(grown);
    cv::GaussianBlur(m, m, cv::Size(0, 0), std::max(1.0, px));
    for (int y = grown.y; y < grown.y + grown.height; ++y) {
        auto* row = frame.ptr<cv::Vec3b>(y);
        const uchar* s = mask.ptr<uchar>(y);
        for (int x = grown.x; x < grown.x + grown.width; ++x)
            for (int ch = 0; ch < 3; ++ch)
                row[x][ch] = cv::saturate_cast<uchar>(row[x][ch] * (1 - s[x] / 255.0));
    }
}

} // namespace

nlohmann::ordered_json drawRuledPapers(cv::Mat& frame, cv::Rect2d pageBox, double pxPerMm, Random& rng) {
    const int count = rng.integer(1, 3);
    for (int i = 0; i < count; ++i) {
        // A notebook page, a little smaller than A4, turned any way and reaching out beside the sheet.
        const cv::Point2d centre(pageBox.x + pageBox.width * rng.uniform(0.0, 1.0),
                                 pageBox.y + pageBox.height * rng.uniform(0.0, 1.0));
        const cv::Size2d size(rng.uniform(160, 215) * pxPerMm, rng.uniform(230, 300) * pxPerMm);
        const double angle = rng.uniform(0, CV_PI);
        const auto q = turnedRect(centre, size, angle);
        dropShadow(frame, q, 1.5 * pxPerMm);
        const int white = rng.integer(215, 248);
        // Lowering only the blue channel gives the paper a slightly yellow tint.
        fillQuad(frame, q, cv::Scalar(white - rng.integer(0, 12), white, white));
        // Vectors one pixel long along the paper's own width and height. Everything on the sheet
        // is placed with them and therefore turns with it.
        const cv::Point2d across = (q[1] - q[0]) * (1.0 / size.width), down = (q[3] - q[0]) * (1.0 / size.height);
        const double spacing = rng.uniform(6.0, 9.0) * pxPerMm;
        const int thick = std::max(1, int(std::lround(0.25 * pxPerMm)));
        const cv::Scalar rule(rng.integer(170, 215), rng.integer(140, 190), rng.integer(110, 160));
        // Ruling starts 20 to 30 mm from the top, like a notebook's head margin, and stops at
        // least 4 mm before the bottom.
        for (double y = rng.uniform(20, 30) * pxPerMm; y < size.height - 4 * pxPerMm; y += spacing)
            cv::line(frame, q[0] + down * y, q[0] + down * y + across * size.width, rule, thick, cv::LINE_AA);
        const double margin = rng.uniform(20, 32) * pxPerMm;
        cv::line(frame, q[0] + across * margin, q[3] + across * margin, cv::Scalar(90, 90, 210), thick, cv::LINE_AA);
        if (rng.chance(0.5))
            for (int hole = 0; hole < 4; ++hole)
                cv::circle(frame, q[0] + across * (8 * pxPerMm) + down * (size.height * (0.2 + 0.2 * hole)),
                           int(2.5 * pxPerMm), cv::Scalar::all(rng.integer(40, 110)), -1, cv::LINE_AA);
        // Someone's handwriting on a few of the lines.
        const int written = rng.integer(0, 8);
        for (int line = 0; line < written; ++line) {
            const double y = rng.uniform(30, size.height / pxPerMm - 20) * pxPerMm;
            cv::Point2d at = q[0] + across * (margin + 3 * pxPerMm) + down * (y - 1.2 * pxPerMm);
            // Keeps the writing on the paper. It starts at most 32 + 3 = 35 mm from the left and
            // is at most the width less 40 mm long, so it ends 5 mm or more before the right edge.
            const double end = rng.uniform(40, size.width / pxPerMm - 40) * pxPerMm;
            const cv::Scalar ink(rng.integer(90, 160), rng.integer(40, 80), rng.integer(20, 50));
            std::vector<cv::Point> scrawl;
            // A sine wave 1.3 mm high that repeats about every 3 mm stands in for letters. A point
            // each 0.8 mm is enough to keep its shape.
            for (double x = 0; x < end; x += 0.8 * pxPerMm)
                scrawl.emplace_back(at + across * x + down * (std::sin(x / pxPerMm * 2.1) * 1.3 * pxPerMm));
            cv::polylines(frame, scrawl, false, ink, thick, cv::LINE_AA);
        }
    }
    return {{"papers", count}};
}

nlohmann::ordered_json drawDeskObjects(cv::Mat& frame, cv::Rect2d pageBox, double pxPerMm, Random& rng) {
    nlohmann::ordered_json drawn = nlohmann::ordered_json::array();
    const int count = rng.integer(3, 7);
    for (int i = 0; i < count; ++i) {
        const cv::Point2d at = besidePage(frame.size(), pageBox, rng);
        const double angle = rng.uniform(0, CV_PI);
        // One draw picks the kind by thresholds: pen 30%, phone 15%, sticky note 25%, mug 15%,
        // book 15%. A value of 0.5 gives a sticky note.
        const double u = rng.unit();
        if (u < 0.3) {
            drawn.push_back("pen");
            const auto q = turnedRect(at, {rng.uniform(120, 150) * pxPerMm, rng.uniform(7, 10) * pxPerMm}, angle);
            dropShadow(frame, q, 2 * pxPerMm);
            const cv::Scalar body(rng.integer(0, 200), rng.integer(0, 200), rng.integer(0, 200));
            fillQuad(frame, q, body);
            // The cap's centre lies 40% of the pen's length from the middle. On a 130 mm pen that
            // is 52 mm, so the 30 mm cap reaches 67 mm, just past the pen's end at 65 mm.
            const auto cap = turnedRect(at + (q[1] - q[0]) * 0.4, {30 * pxPerMm, 9 * pxPerMm}, angle);
            fillQuad(frame, cap, body * 0.5);
        } else if (u < 0.45) {
            drawn.push_back("phone");
            const auto q = turnedRect(at, {72 * pxPerMm, 150 * pxPerMm}, angle);
            dropShadow(frame, q, 3 * pxPerMm);
            fillQuad(frame, q, cv::Scalar::all(rng.integer(15, 45)));
            // The screen leaves a border of 3 mm at the sides and 6 mm at the top and bottom.
            fillQuad(frame, turnedRect(at, {66 * pxPerMm, 138 * pxPerMm}, angle),
                     rng.chance(0.5) ? cv::Scalar(60, 40, 30) : cv::Scalar(200, 170, 120));
        } else if (u < 0.7) {
            drawn.push_back("stickyNote");
            const double side = rng.uniform(50, 76) * pxPerMm;
            const auto q = turnedRect(at, {side, side}, angle);
            dropShadow(frame, q, 1 * pxPerMm);
            fillQuad(frame, q, rng.chance(0.6) ? cv::Scalar(90, 235, 250) : cv::Scalar(200, 160, 250));
            // Three lines at a quarter, half and three quarters of the note's height, from 10% to
            // 80% of its width.
            for (int line = 1; line < 4; ++line)
                cv::line(frame, q[0] + (q[3] - q[0]) * (line / 4.0) + (q[1] - q[0]) * 0.1,
                         q[0] + (q[3] - q[0]) * (line / 4.0) + (q[1] - q[0]) * 0.8, cv::Scalar(120, 60, 30),
                         std::max(1, int(0.4 * pxPerMm)), cv::LINE_AA);
        } else if (u < 0.85) {
            drawn.push_back("mug");
            const int r = int(rng.uniform(38, 48) * pxPerMm);
            // dropShadow() takes four corners, so the round mug gets a plain dark disc, shifted by
            // 3 and 5 mm.
            cv::circle(frame, at + cv::Point2d(3, 5) * pxPerMm, r, cv::Scalar::all(30), -1, cv::LINE_AA);
            const cv::Scalar glaze(rng.integer(60, 240), rng.integer(60, 240), rng.integer(60, 240));
            cv::circle(frame, at, r, glaze, -1, cv::LINE_AA);
            // The drink fills 85% of the radius, and the glaze left around it forms the rim.
            cv::circle(frame, at, int(r * 0.85), cv::Scalar(30, 50, 70), -1, cv::LINE_AA);
        } else {
            drawn.push_back("book");
            const auto q = turnedRect(at, {rng.uniform(150, 190) * pxPerMm, rng.uniform(210, 250) * pxPerMm}, angle);
            dropShadow(frame, q, 3 * pxPerMm);
            fillQuad(frame, q, cv::Scalar(rng.integer(20, 200), rng.integer(20, 200), rng.integer(20, 200)));
            // The starting point follows the turned cover, 15% across and 20% down, while
            // putText() itself writes along the frame's horizontal.
            cv::putText(frame, "MATEMATIK", q[0] + (q[1] - q[0]) * 0.15 + (q[3] - q[0]) * 0.2,
                        cv::FONT_HERSHEY_DUPLEX, 0.25 * pxPerMm, cv::Scalar::all(235),
                        std::max(1, int(0.6 * pxPerMm)), cv::LINE_AA);
        }
    }
    return drawn;
}

} // namespace sheetsynth
