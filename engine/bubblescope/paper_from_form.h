#pragma once
// The page of one of our forms found in the decoded image from its own print, for when the paper's
// outline misleads (the sheet lies on other pages, a shadow crosses an edge): the QR code's corners
// place the page roughly, and the registration marks (corner squares or the timing track), looked for
// near where that places them and each one found sharpening the next guess, place it exactly.

#include "bubblescope/page_mapping.h"
#include "bubblescope/quad.h"
#include "identity/printed_layout.h"

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace bubblescope {

struct FormOnImage {
    PageMapping page; // page fractions to pixels of the decoded image
    Quad corners;     // the page's corners through `page`: top-left, top-right, bottom-right, bottom-left
    // For a timing-track form: other corners the page may have, nearest first. The track and the QR
    // code beside it fix one side only; these tilt the far side towards and away from the camera
    // about the track, each to be kept only where the answers then register.
    std::vector<Quad> farSideGuesses;
};

// `qr` is the QR code's corners in pixels of `grey` (the decoded image, CV_8UC1), as readQrCode gives
// them. None when the form prints no marks, too few of them are seen, or the page they give is not a
// plausible sheet in the frame.
std::optional<FormOnImage> locateFormOnImage(const cv::Mat& grey, const identity::PrintedForm& form,
                                             const std::array<cv::Point2f, 4>& qr);

} // namespace bubblescope
