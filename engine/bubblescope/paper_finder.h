#pragma once
// Finding the sheet of paper in a photograph or scan.

#include "bubblescope/engine_options.h"
#include "bubblescope/quad.h"

#include <opencv2/core.hpp>

namespace bubblescope {

struct PaperResult {
    Quad corners;       // pixels of the searched image; the full frame when nothing was found
    bool found = false; // false: no paper-like region, `corners` is the frame
};

// Looks for the brightest large quadrilateral region (the sheet) on any background, at any in-plane
// angle, and fits its four sides with sub-pixel lines. A scan whose page fills the frame yields corners
// at (or next to) the frame corners. `grey` is CV_8UC1.
PaperResult findPaper(const cv::Mat& grey, const PaperTuning& tuning);

} // namespace bubblescope
