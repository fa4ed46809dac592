#pragma once
// Small answer sheets drawn with OpenCV for the engine's tests: rings with letters' stand-ins, filled
// and partly filled marks, optional perspective onto a darker background.

#include "bubblescope/paper/quad.h"

#include <opencv2/core.hpp>
#include <vector>

namespace drawn {

// Fill of one bubble: 0 empty, 1 full mark, anything between a partial or erased mark.
using Fills = std::vector<std::vector<double>>; // [question][choice]

struct BlockSpec {
    cv::Point origin; // centre of the first bubble
    int rows = 10;
    int cols = 5;
    int pitchX = 34;
    int pitchY = 36;
};

struct Sheet {
    cv::Mat grey;                                // CV_8UC1
    std::vector<std::vector<cv::Point>> centres; // per question, per choice, in reading order
};

inline constexpr int kRadius = 11;

// A white sheet of `size` with the given blocks; questions numbered down each block in the given order.
// `fills` may be shorter than the number of rows (the rest are empty).
Sheet drawSheet(cv::Size size, const std::vector<BlockSpec>& blocks, const Fills& fills);

// Draws one bubble (ring, a small glyph inside, and the fill).
void drawBubble(cv::Mat& grey, cv::Point centre, int radius, double fill);

// Puts `sheet` onto a `canvas` sized background of grey level `background` with its corners at `corners`
// (pixels of the canvas, top-left first).
cv::Mat placeOnBackground(const cv::Mat& sheet, cv::Size canvas, const bubblescope::Quad& corners,
                          int background);

// Warps `sheet` onto the existing `photo` with its outer edges at `corners` (a page laid on what is
// already there).
void placeOnto(cv::Mat& photo, const cv::Mat& sheet, const bubblescope::Quad& corners);

// Corners of a sheet turned by `degrees` about the canvas centre and scaled to `scale` of the canvas height.
bubblescope::Quad rotatedCorners(cv::Size sheet, cv::Size canvas, double degrees, double scale);

} // namespace drawn
