#pragma once
// Printed digits told by their shape: a glyph's ink, normalised to a small square, against digits
// drawn in several stroke fonts and weights. Good enough for question numbers, whose rows run
// consecutively (a few digits read fix a whole column); not a general text reader.

#include <array>
#include <opencv2/core.hpp>

namespace bubblescope {

// How much glyph `ink` (CV_8UC1, non-zero = ink, cropped to the glyph) looks like each digit 0-9:
// the best normalised correlation with any of that digit's drawings, -1 .. 1.
std::array<double, 10> digitScores(const cv::Mat& ink);

} // namespace bubblescope
