#pragma once
// The printed rings of a block of bubbles located on the sheet: every bubble of our forms is printed
// as a ring, marked or not, so the ring pattern of a block can be slid over the sheet in a small
// window until its rings lie on the printed ones. This needs no bubble to be found first.

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope {

// The sheet's darkness (255 - grey), smoothed by about a ring's stroke so that the ring pattern's
// response changes smoothly with sub-pixel moves.
class RingImage {
public:
    RingImage(const cv::Mat& grey, float pixelsPerMm);
    // Bilinear; 0 off the sheet. Inline: the ring searches sample it millions of times a sheet.
    float at(cv::Point2f p) const {
        if (!(p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(dark_.cols - 1) &&
              p.y < static_cast<float>(dark_.rows - 1))) {
            return 0;
        }
        return atInside(p);
    }
    // Every point within `reach` of `centre` (along x and y) can be sampled by atInside; a pixel to
    // spare for the rounding of the sample points.
    bool holds(cv::Point2f centre, float reach) const {
        return centre.x - reach - 1 >= 0 && centre.y - reach - 1 >= 0 &&
               centre.x + reach + 1 < static_cast<float>(dark_.cols - 1) &&
               centre.y + reach + 1 < static_cast<float>(dark_.rows - 1);
    }
    // `at` for a point known to lie on the sheet.
    float atInside(cv::Point2f p) const {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        const float fx = p.x - static_cast<float>(x), fy = p.y - static_cast<float>(y);
        const float* r0 = dark_.ptr<float>(y) + x;
        const float* r1 = dark_.ptr<float>(y + 1) + x;
        return (1 - fy) * ((1 - fx) * r0[0] + fx * r0[1]) + fy * ((1 - fx) * r1[0] + fx * r1[1]);
    }

    // The smoothed darkness itself, CV_32F, continuous.
    const cv::Mat& darkness() const { return dark_; }

private:
    cv::Mat dark_; // CV_32F
};

// How much darker the printed ring of a bubble of `radius` pixels at `centre` is than the paper just
// outside it (grey levels).
double ringContrast(const RingImage& image, cv::Point2f centre, float radius);

// The mean ring contrast of the bubbles at `centres` moved by `shift`.
double meanRingContrast(const RingImage& image, const std::vector<cv::Point2f>& centres, float radius,
                        cv::Point2f shift);

// The move within `range` pixels each way (x and y) that lays the pattern best on the sheet's rings:
// a coarse search in steps of `step`, then a finer one around its best.
cv::Point2f bestRingShift(const RingImage& image, const std::vector<cv::Point2f>& centres, float radius,
                          cv::Point2f range, float step);

// The same for a pattern already laid close to its rings (a part of a block laid as a whole): every
// other place of the window first, then a climb in steps of `step` from the best of them that never
// leaves `range`, refined as above. About a third of the scores of the full search.
cv::Point2f nearRingShift(const RingImage& image, const std::vector<cv::Point2f>& centres, float radius,
                          cv::Point2f range, float step);

} // namespace bubblescope
