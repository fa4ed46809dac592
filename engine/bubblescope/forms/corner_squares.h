#pragma once
// Whether a dark blob taken for one of the form's corner squares is one: on a photo at a strong tilt,
// or with a corner of the page out of the frame, the window a square is looked for in can hold a
// filled bubble of about the size the rough mapping expects. A printed square stands alone on the
// paper (a filled bubble joins the rings of its row at the mark's grey level), is about as large as
// the other squares of the same page (a bubble has about a quarter of its area), and is
// about as wide as it is high.

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace bubblescope {

struct DarkBlob {
    double area = 0;   // pixels
    double aspect = 1; // its tightest (turned) rectangle's long side over its short one
};

// The dark blob whose centroid is `at` in `grey` (CV_8UC1), measured in a window of a few times
// `side` (the mark's expected side in pixels) around it. None when no blob covers `at` or it runs
// out of the window (a bar, a line, the edge of a page).
std::optional<DarkBlob> darkBlobAt(const cv::Mat& grey, cv::Point2f at, float side);

// Whether `blob` can be a corner square beside `squares`, the ones of the same page taken already.
bool looksLikeCornerSquare(const DarkBlob& blob, const std::vector<DarkBlob>& squares);

} // namespace bubblescope
