#pragma once
// Perspective correction of the sheet to its own aspect ratio.

#include "bubblescope/engine_options.h"
#include "bubblescope/paper/quad.h"

#include <opencv2/core.hpp>

namespace bubblescope {

struct FlatSheet {
    cv::Mat image;      // same type as the source
    cv::Matx33d toFlat; // homography: source pixels -> flat pixels
};

// The size of the flat sheet for `corners`: the longer of each pair of opposite sides, scaled so that
// the long side lies within the tuning's bounds.
cv::Size flatSizeFor(const Quad& corners, const FlatTuning& tuning);

// Maps the quadrilateral `corners` (pixels of `source`) onto an upright rectangle.
FlatSheet flattenSheet(const cv::Mat& source, const Quad& corners, const FlatTuning& tuning);

// Where `corners` (those `flat` was cut along) run past the frame of a `frame`-sized image, the
// frame's outline on the flat sheet (top-left, top-right, bottom-right, bottom-left of the frame);
// past it the flat sheet holds only the frame's edge smeared outwards. Empty where every corner lies
// in the frame.
std::vector<cv::Point2f> frameOnFlat(const FlatSheet& flat, const Quad& corners, cv::Size frame);

} // namespace bubblescope
