#pragma once
// Turns a filled sheet (BGR pixels of the A4 page) into what a flatbed scanner or a phone camera
// would have produced, and says where the paper's corners ended up.

#include "hard_conditions.h"
#include "page_mesh.h"
#include "synth_random.h"

#include <array>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <string>

namespace sheetsynth {

// The hard kinds are made with named conditions (bends, blur, clutter, drop-out scans...).
enum class CaptureKind { scan, photo, photoHard, scanHard };
const char* captureKindName(CaptureKind kind);

struct Capture {
    cv::Mat image;                      // CV_8UC1 or CV_8UC3
    std::array<cv::Point2d, 4> corners; // the page's own TL, TR, BR, BL in image pixels
    int jpegQuality = 0;                // 0: written as PNG
    bool bilevel = false;               // PNG with one bit per pixel
    nlohmann::ordered_json conditions;  // everything that was drawn, for the truth file
    PageMesh mesh;                      // hard photos: where every printed point landed
};

// How a scan departs from the ordinary one; the defaults give exactly the ordinary scan.
struct ScanOptions {
    int dpi = 0;         // 0: drawn as usual
    bool dropout = false; // red light: the red printed ink vanishes (the image is the red channel)
    int cutCorner = -1;  // 0..3 (TL, TR, BR, BL): that corner torn off the paper
    double cutMm = 0;    // how far along each edge the tear reaches
};

// `page` is the sheet at `pxPerMm` pixels per millimetre. `bilevel`: a 1-bit scan (decided before
// the marks are planned, because a threshold decides which marks survive).
Capture makeScan(const cv::Mat& page, double pxPerMm, Random& rng, bool bilevel, const ScanOptions& options = {});
Capture makePhoto(const cv::Mat& page, double pxPerMm, Random& rng);

// `otherSheet`: another pupil's filled sheet, for the sheets lying under this one. The truth's
// paper corners of a photo with a corner out of the frame lie outside 0..1.
Capture makeHardPhoto(const cv::Mat& page, double pxPerMm, Random& rng, const ConditionSet& conditions,
                      const cv::Mat& otherSheet);
// `bilevel` must be set for a drop-out scan (always thresholded to one bit).
Capture makeHardScan(const cv::Mat& page, double pxPerMm, Random& rng, const ConditionSet& conditions);

} // namespace sheetsynth
