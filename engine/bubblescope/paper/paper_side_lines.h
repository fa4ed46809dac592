#pragma once
// Straight sides of the sheet: lines, their crossings, and moving a quadrilateral's sides onto the
// paper's bright-to-dark edge at sub-pixel precision.

#include "bubblescope/paper/quad.h"

#include <cmath>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>

namespace bubblescope {

struct SideLine {
    cv::Point2f point;
    cv::Point2f dir; // unit
};

std::optional<cv::Point2f> intersect(const SideLine& a, const SideLine& b);

// Bilinear grey level at `p`, which must lie at least one pixel inside the image's last row and column.
// Inline: the outline search samples it a few hundred thousand times per sheet.
inline float sampleBilinear(const cv::Mat& grey, cv::Point2f p) {
    const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    const float fx = p.x - static_cast<float>(x), fy = p.y - static_cast<float>(y);
    const auto* r0 = grey.ptr<std::uint8_t>(y);
    const auto* r1 = grey.ptr<std::uint8_t>(y + 1);
    return (1 - fy) * ((1 - fx) * r0[x] + fx * r0[x + 1]) + fy * ((1 - fx) * r1[x] + fx * r1[x + 1]);
}

// Moves each side of `coarse` onto the strongest bright-to-dark step (paper inside, background outside)
// within `window` pixels across it (a grey-level change of at least `minStep` over two pixels): the step is
// located to a fraction of a pixel along many normals and the side refitted through those points with a
// robust line fit. Sides without a clear edge (a page cut off by the photo) stay put.
// Dark dips narrower than `closeWidth` pixels along each normal (a printed line beside the edge, a timing
// track dash, another paper's text) are closed first, so that only steps count.
Quad refineSidesOnEdges(const cv::Mat& grey, const Quad& coarse, float window, float minStep,
                        int closeWidth = 0);

} // namespace bubblescope
