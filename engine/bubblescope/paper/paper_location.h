#pragma once
// Where the paper lies in the decoded image, as the rest of the read takes it: corners given by hand,
// else the ones the paper search found, else the whole frame; and which of these it was.

#include "bubblescope/engine_options.h"
#include "bubblescope/paper/paper_finder.h"
#include "bubblescope/paper/quad.h"

#include <memory>
#include <opencv2/core.hpp>
#include <optional>

namespace bubblescope {

enum class CornersSource { automatic, manual, none };
const char* cornersSourceWord(CornersSource source); // "auto", "manual", "none"

struct PaperLocation {
    Quad pixels;    // in the searched image
    Quad fractions; // the same corners as fractions of its width and height
    CornersSource source = CornersSource::none;
    // Placed from the form's print (its QR code and marks) rather than found on the paper's edges: the
    // code then shows at its printed place on the flat sheet whatever page it cut out, so its place
    // there tells nothing of whether this is the page.
    bool fromPrint = false;
    // The paper search's work on the searched image, for the search of its other outlines (none for
    // corners given by hand).
    std::shared_ptr<const PaperSearch> search;
};

// Given corners (fractions, any order) win; otherwise the paper is searched; otherwise the full frame.
PaperLocation locatePaper(const cv::Mat& grey, const std::optional<Quad>& manualFractions,
                          const EngineOptions& options);

} // namespace bubblescope
