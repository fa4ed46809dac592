#pragma once
// The registration marks our forms print — the four corner squares (kttFiducial), the dashes of the
// timing track (kttTiming, sekonicTiming) and the QR code — found on the flat sheet near where a rough
// mapping puts them, and the page homography fitted on them.

#include "bubblescope/forms/page_mapping.h"
#include "identity/printed_layout.h"

#include <opencv2/core.hpp>
#include <optional>

namespace bubblescope {

// Which of several blobs of the mark's size in the window is the mark.
enum class MarkChoice { nearest, topmost };

// A solid printed mark seen within the window `above`, `below` and `across` pixels around where `h`
// (moved by `correction` pixels) puts it: the centroid of the dark blob of about its printed size.
// None when no such blob stands out there.
struct MarkWindow {
    float across = 0;
    float above = 0;
    float below = 0;
    MarkChoice choice = MarkChoice::nearest;
};
std::optional<cv::Point2f> findSolidMark(const cv::Mat& grey, const cv::Rect2f& printed, const PageMapping& h,
                                         cv::Point2f correction, const MarkWindow& window);

// The four corner squares, all of them or none (a partial set may hold a smudge).
PointPairs findCornerMarks(const cv::Mat& grey, const identity::PrintedForm& form, const PageMapping& h);

// The timing track's dashes, followed from the top of the page down: the first one is the topmost
// dash near its place (nothing is printed above the track, so a mapping off by a row cannot take the
// second for it), each next one is looked for where the mapping puts it, moved as much as the one
// found before it was, so that a photo's bend is followed.
PointPairs findTimingMarks(const cv::Mat& grey, const identity::PrintedForm& form, const PageMapping& h);

// The page homography on the marks found, the QR code's corners and `anchors` (places the rough
// mapping was fitted on, which keep the fit where the marks do not reach). None when no mark was
// found: the rough mapping then stays.
std::optional<PageMapping> pageFromMarks(const cv::Mat& grey, const identity::PrintedForm& form,
                                         const PageMapping& rough, const identity::QrCorners& qr,
                                         const PointPairs& anchors);

} // namespace bubblescope
