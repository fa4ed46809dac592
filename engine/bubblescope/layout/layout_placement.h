#pragma once
// A known layout laid onto a photo or scan: the page (the paper's outline, the image's frame or the
// form's four markers) flattened in the layout's own proportion, each block of bubbles slid onto its
// printed bubbles as a whole, then each bubble moved onto its own by a few pixels (a photographed
// page is not flat, and a photocopy stretches it).

#include "bubblescope/engine_options.h"
#include "bubblescope/layout/sheet_layout.h"
#include "bubblescope/paper/paper.h"

#include <opencv2/core.hpp>
#include <string>
#include <variant>
#include <vector>

namespace bubblescope {

struct PlacedLayout {
    cv::Mat flat;            // the page, grey, in the layout's proportion
    float pixelsPerUnit = 1; // flat pixels per layout unit
    Quad pageOnImage;        // the layout page's corners on the searched image, pixels
    // Per block, per field, per bubble: the bubble's centre on the flat page.
    std::vector<std::vector<std::vector<cv::Point2f>>> centres;
    // Per block: whether its bubbles show printed outlines where it was laid (else it is not read).
    std::vector<char> blockSeen;
    // Per block, per field: some bubble of it lies off the image (the page reaches past the frame).
    std::vector<std::vector<char>> fieldOffImage;
    // Per block: a place one pitch away shows its print nearly as well (its answers are flagged).
    std::vector<char> blockDoubtful;
    // The mean box contrast of all bubbles where they were laid (grey levels): how well the page
    // shows the layout's print. A page cut out wrong, or turned, shows little of it.
    double printScore = 0;
    // Every block seen; how many lie in doubt.
    bool whole() const;
    int doubtfulBlocks() const;
};

// How far the page's corners can be trusted: exactly (given by hand, the frame of an image that is
// the page, or the layout's markers), as an outline the paper search found (its blocks are trusted
// where none had to slide far), or not at all (the search took the whole frame: a scan's margin may
// be in it).
enum class PageTrust { exact, searched, frameOfSearch };

// `pageOnImage`: the page's corners on `grey` (the paper's outline, or the frame). With markers in
// the layout they are searched on that page and span the layout's page instead (and are exact). A
// Turkish message when the markers are not found.
std::variant<PlacedLayout, std::string> placeLayout(const cv::Mat& grey, const Quad& pageOnImage,
                                                    const SheetLayout& layout, const FlatTuning& tuning,
                                                    PageTrust trust = PageTrust::searched);

} // namespace bubblescope
