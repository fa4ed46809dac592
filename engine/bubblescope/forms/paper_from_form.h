#pragma once
// The page of one of our forms found in the decoded image from its own print, for when the paper's
// outline misleads (the sheet lies on other pages, a shadow crosses an edge): the QR code's corners
// place the page roughly, and the registration marks (corner squares or the timing track), looked for
// near where that places them and each one found sharpening the next guess, place it exactly.

#include "bubblescope/engine_options.h"
#include "bubblescope/forms/page_mapping.h"
#include "bubblescope/paper/paper.h"
#include "identity/printed_layout.h"

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace bubblescope {

struct FormOnImage {
    PageMapping page; // page fractions to pixels of the decoded image
    // The page's corners through `page` (top-left, top-right, bottom-right, bottom-left of the page),
    // each side then moved onto the paper's edge where the image shows one next to it.
    Quad corners;
    // For a timing-track form: other corners the page may have, nearest first. The track and the QR
    // code beside it fix one side only; `corners` has the far side tilted about the track to where the
    // paper's edges show best, and these tilt it otherwise (the first one not at all), each to be kept
    // only where the answers then register.
    std::vector<Quad> farSideGuesses;
};

// `qr` is the QR code's corners in pixels of `grey` (the decoded image, CV_8UC1), as readQrCode gives
// them; `tuning` is the paper search's, whose small copy and edge tests find the paper's edges here.
// None when the form prints no marks, too few of them are seen, or the page they give is not a
// plausible sheet in the frame.
std::optional<FormOnImage> locateFormOnImage(const cv::Mat& grey, const identity::PrintedForm& form,
                                             const std::array<cv::Point2f, 4>& qr, const PaperTuning& tuning);

} // namespace bubblescope
