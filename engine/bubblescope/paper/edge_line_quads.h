#pragma once
// Candidate sheet outlines from the straight edges of a small, blurred copy of the photo.

#include "bubblescope/paper/quad.h"

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope {

// Finds the strongest straight edge lines of `blurred` (CV_8UC1; Canny and a Hough transform), adds the
// frame's own four sides (a sheet running out of the photo) and returns every convex quadrilateral
// that two roughly parallel pairs of them enclose, at least `minAreaFraction` of the frame. Unlike the
// bright region, these sides follow the sheet's own edge where it lies on another paper of the same
// brightness or where a shadow darkens part of it. At most `maxLines` Hough lines are used.
std::vector<Quad> edgeLineQuads(const cv::Mat& blurred, double minAreaFraction, int maxLines);

} // namespace bubblescope
