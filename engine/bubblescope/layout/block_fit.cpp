#include "bubblescope/layout/block_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bubblescope {
namespace {

// The band around a bubble that its box is compared with, as a share of the box's smaller side.
constexpr float kBandShare = 0.4f;
// A block of rings moves a pitch over where its rings show better there by this factor: a sound
// place's neighbour loses a line of rings, so a tenth more there means the place was off.
constexpr double kBetterNeighbour = 1.1;
// A block whose place one pitch away shows the print at least this share as well (or more, for a
// block of many lines, see doubtfulPlace) is doubtful.
constexpr double kMinNeighbourKeep = 0.9;

double rectSum(const cv::Mat& integral, int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, 0, integral.cols - 1);
    x1 = std::clamp(x1, 0, integral.cols - 1);
    y0 = std::clamp(y0, 0, integral.rows - 1);
    y1 = std::clamp(y1, 0, integral.rows - 1);
    if (x1 <= x0 || y1 <= y0) {
        return 0;
    }
    return integral.at<double>(y1, x1) - integral.at<double>(y0, x1) - integral.at<double>(y1, x0) +
           integral.at<double>(y0, x0);
}

// The best whole-pixel move among those `step` apart within `reach` of `around`.
cv::Point2f bestShiftOnGrid(const cv::Mat& integral, const std::vector<cv::Point2f>& centres,
                            const std::vector<cv::Size2f>& sizes, cv::Point2f around, int reach, int step) {
    double best = -std::numeric_limits<double>::max();
    cv::Point2f at = around;
    for (int dy = -reach; dy <= reach; dy += step) {
        for (int dx = -reach; dx <= reach; dx += step) {
            const cv::Point2f d = around + cv::Point2f(static_cast<float>(dx), static_cast<float>(dy));
            double score = 0;
            for (std::size_t i = 0; i < centres.size(); ++i) {
                score += boxContrast(integral, centres[i] + d, sizes[i]);
            }
            // Ties go to the smaller move: a blank page must not drift.
            score -= 1e-6 * static_cast<double>(d.dot(d));
            if (score > best) {
                best = score;
                at = d;
            }
        }
    }
    return at;
}

cv::Point2f medianOf(std::vector<cv::Point2f> v) {
    if (v.empty()) {
        return {0, 0};
    }
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end(), [](cv::Point2f a, cv::Point2f b) { return a.x < b.x; });
    const float x = mid->x;
    std::nth_element(v.begin(), mid, v.end(), [](cv::Point2f a, cv::Point2f b) { return a.y < b.y; });
    return {x, mid->y};
}
} // namespace

double boxContrast(const cv::Mat& integral, cv::Point2f centre, cv::Size2f size) {
    const int x0 = static_cast<int>(std::lround(centre.x - size.width / 2));
    const int y0 = static_cast<int>(std::lround(centre.y - size.height / 2));
    const int x1 = x0 + std::max(1, static_cast<int>(std::lround(size.width)));
    const int y1 = y0 + std::max(1, static_cast<int>(std::lround(size.height)));
    const int band =
        std::max(1, static_cast<int>(std::lround(kBandShare * std::min(size.width, size.height))));
    const double inner = rectSum(integral, x0, y0, x1, y1);
    const double outer = rectSum(integral, x0 - band, y0 - band, x1 + band, y1 + band) - inner;
    const double innerArea = static_cast<double>(x1 - x0) * (y1 - y0);
    const double outerArea = static_cast<double>(x1 - x0 + 2 * band) * (y1 - y0 + 2 * band) - innerArea;
    return inner / innerArea - outer / std::max(1.0, outerArea);
}

// The whole-pixel move within `reach` that lays the boxes best on printed bubbles: every other pixel
// first, then every pixel around the best of them (a box's contrast changes smoothly over a pixel or
// two, so the coarse pass cannot step over its peak).
cv::Point2f bestBoxShift(const cv::Mat& integral, const std::vector<cv::Point2f>& centres,
                         const std::vector<cv::Size2f>& sizes, int reach) {
    if (reach <= 3) {
        return bestShiftOnGrid(integral, centres, sizes, {0, 0}, reach, 1);
    }
    const cv::Point2f coarse = bestShiftOnGrid(integral, centres, sizes, {0, 0}, reach, 2);
    return bestShiftOnGrid(integral, centres, sizes, coarse, 1, 1);
}
double boxPatternScore(const cv::Mat& integral, const std::vector<cv::Point2f>& centres,
                       const std::vector<cv::Size2f>& sizes, cv::Point2f shift) {
    double score = 0;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        score += boxContrast(integral, centres[i] + shift, sizes[i]);
    }
    return score;
}

BlockPitches blockPitches(const LayoutBlock& block, const std::vector<cv::Point2f>& centres) {
    std::vector<cv::Point2f> along, across;
    std::size_t first = 0;
    for (std::size_t f = 0; f < block.fields.size(); ++f) {
        const std::size_t n = block.fields[f].bubbles.size();
        for (std::size_t k = 1; k < n; ++k) {
            along.push_back(centres[first + k] - centres[first + k - 1]);
        }
        if (f > 0) {
            across.push_back(centres[first] - centres[first - block.fields[f - 1].bubbles.size()]);
        }
        first += n;
    }
    return {medianOf(along), medianOf(across)};
}

// The block's place checked one pitch away along and across its fields: where the page was cut out a
// little wrong (an outline stopping at a timing track) the slide, kept within half a pitch, lands a
// column over, on the printed question numbers and all but one column of bubbles. A place one pitch
// away that shows the print nearly as well (or better: printed numbers can outweigh a column of
// rings) makes the place `doubtful`, and the block's answers are flagged. The place is not moved
// there: which of the two is the block cannot be told from the print alone.
bool doubtfulPlace(const std::function<double(cv::Point2f)>& scoreAt, const cv::Mat& printed, float maskScale,
                   const LayoutBlock& block, const std::vector<cv::Point2f>& centres, bool mayMove,
                   cv::Point2f& shift, double& slide) {
    const BlockPitches pitches = blockPitches(block, centres);
    std::vector<cv::Point2f> steps;
    for (const cv::Point2f pitch : {pitches.along, pitches.across}) {
        if (pitch != cv::Point2f(0, 0)) {
            steps.push_back(pitch);
            steps.push_back(-pitch);
        }
    }
    double score = scoreAt(shift);
    // A score made for one kind of print only (rings) may move the block a pitch over, where its
    // print shows clearly better: the place the page put it was off by more than the slide reaches.
    for (int moves = 0; mayMove && moves < 2; ++moves) {
        bool moved = false;
        for (const cv::Point2f step : steps) {
            const double other = scoreAt(shift + step);
            if (other > kBetterNeighbour * score && other > 0) {
                shift += step;
                score = other;
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    bool doubtful = !(score > 0);
    slide = 0;
    for (const cv::Point2f step : steps) {
        slide = std::max(slide, std::abs(static_cast<double>(shift.dot(step)) / step.dot(step)));
        // On a sound place the move loses the bubbles that land where the layout prints none: half
        // of that loss is the margin. Where the layout goes on in that direction (blocks stacked
        // without a gap) the move loses nothing, and tells nothing.
        std::size_t off = 0;
        for (const auto& c : centres) {
            const cv::Point p(static_cast<int>((c.x + shift.x + step.x) * maskScale),
                              static_cast<int>((c.y + shift.y + step.y) * maskScale));
            off +=
                p.x < 0 || p.y < 0 || p.x >= printed.cols || p.y >= printed.rows || printed.at<uchar>(p) == 0;
        }
        if (off == 0) {
            continue;
        }
        const double keep = 1.0 - 0.5 * static_cast<double>(off) / static_cast<double>(centres.size());
        doubtful = doubtful || scoreAt(shift + step) >= std::max(kMinNeighbourKeep, keep) * score;
    }
    return doubtful;
}

} // namespace bubblescope
