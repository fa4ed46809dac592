#pragma once
// How well a candidate quadrilateral matches a sheet of paper in the image.

#include "bubblescope/paper/quad.h"

#include <opencv2/core.hpp>

namespace bubblescope {

struct QuadEvidence {
    double score = 0;      // supported perimeter less twice the unsupported one, in pixels
    double minSupport = 0; // share of the weakest side's samples that show the paper's edge
};

// Samples each side of `quad` along its length: a sample supports the side when the image just inside
// is at least `minStep` grey levels brighter than just outside (paper on a darker background, also
// under a shadow). Where the side runs along the frame (a page cut off by the photo), a sample supports
// it when the inside there is as bright as the paper: at least `paperLevel` and near the brightness the
// other sides found inside. `blurred` is CV_8UC1.
// Sampling stops at the first side that cannot reach `stopBelow` support (its score is then meaningless).
QuadEvidence quadEvidence(const cv::Mat& blurred, const Quad& quad, double paperLevel, double minStep,
                          double stopBelow = 0);

} // namespace bubblescope
