#pragma once
// Candidate sheet outlines from the bright regions of a small, blurred copy of the photo.

#include "bubblescope/paper/quad.h"

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope {

struct BrightRegionQuads {
    double otsuLevel = 0; // the grey level that best splits the copy into bright and dark
    std::vector<Quad> quads;
    bool classic = false; // quads[0] is the largest region at the Otsu level
};

// Thresholds `blurred` (CV_8UC1) at its Otsu level and a few brighter levels, and fits a quadrilateral
// to each large bright region. A sheet lying on a slightly greyer paper merges with it at the Otsu
// level but stands alone at a brighter one. Regions smaller than `minAreaFraction` of the frame are
// left out.
BrightRegionQuads brightRegionQuads(const cv::Mat& blurred, double minAreaFraction);

} // namespace bubblescope
