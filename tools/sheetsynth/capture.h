#pragma once
// Turns a filled sheet (BGR pixels of the A4 page) into what a flatbed scanner or a phone camera
// would have produced, and says where the paper's corners ended up.

#include "synth_random.h"

#include <array>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <string>

namespace sheetsynth {

enum class CaptureKind { scan, photo };
const char* captureKindName(CaptureKind kind);

struct Capture {
    cv::Mat image;                      // CV_8UC1 or CV_8UC3
    std::array<cv::Point2d, 4> corners; // the page's own TL, TR, BR, BL in image pixels
    int jpegQuality = 0;                // 0: written as PNG
    bool bilevel = false;               // PNG with one bit per pixel
    nlohmann::ordered_json conditions;  // everything that was drawn, for the truth file
};

// `page` is the sheet at `pxPerMm` pixels per millimetre. `bilevel`: a 1-bit scan (decided before
// the marks are planned, because a threshold decides which marks survive).
Capture makeScan(const cv::Mat& page, double pxPerMm, Random& rng, bool bilevel);
Capture makePhoto(const cv::Mat& page, double pxPerMm, Random& rng);

} // namespace sheetsynth
