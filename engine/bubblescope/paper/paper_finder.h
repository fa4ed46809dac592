#pragma once
// Finding the sheet of paper in a photograph or scan.

#include "bubblescope/engine_options.h"
#include "bubblescope/paper/bright_region_quads.h"
#include "bubblescope/paper/quad.h"

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace bubblescope {

struct PaperResult {
    Quad corners;       // pixels of the searched image; the full frame when nothing was found
    bool found = false; // false: no paper-like region, `corners` is the frame
};

// The small copy the paper is searched on: `blurred` for its bright regions, `steps` (closed: thin
// dark lines filled) for its edges. A pixel of the copy covers `step` x `step` pixels of the image.
struct PaperWorkCopy {
    cv::Mat blurred;
    cv::Mat steps;
    int step = 1;
    int closingKernel = 1; // side of the closing's disc, in pixels of the copy
};
PaperWorkCopy paperWorkCopy(const cv::Mat& grey, const PaperTuning& tuning);

// Points of the image on the small copy, and back (pixel centres scale about their centres).
Quad toWorkCopy(const Quad& pixels, const PaperWorkCopy& work);
Quad fromWorkCopy(const Quad& onCopy, const PaperWorkCopy& work);

// The sides of `onCopy` (an outline on the small copy) moved onto the paper's edge, first on the copy
// and then at full resolution within a couple of the copy's pixels; corners in pixels of `grey`.
// Sides that show no clear edge stay where they are.
Quad sidesOnEdges(const cv::Mat& grey, const PaperWorkCopy& work, const Quad& onCopy,
                  const PaperTuning& tuning);

// What the paper search made of one image, kept for the search of its other outlines: the small copy
// and the candidate outlines on it (those of the straight-line search once it has run).
struct PaperSearch {
    cv::Mat grey; // the image searched (a view: its pixels name it)
    PaperWorkCopy work;
    BrightRegionQuads bright;
    std::optional<std::vector<Quad>> lined;
};

// Looks for the brightest large quadrilateral region (the sheet) on any background, at any in-plane
// angle, and fits its four sides with sub-pixel lines. A scan whose page fills the frame yields corners
// at (or next to) the frame corners. `grey` is CV_8UC1. `keep`, when given, receives the search's work.
PaperResult findPaper(const cv::Mat& grey, const PaperTuning& tuning, PaperSearch* keep = nullptr);

// The paper search's other outlines, most edge evidence first, for a sheet whose reading on the one
// chosen (`taken`, pixels of `grey`) failed: the sheet may lie on, under or beside other pages, each
// an outline of its own. Every candidate counts here, also one with a side that shows too little of
// its edge to be chosen first (a sheet's side along a paper of the same white); each one differs
// from `taken` and from the others at some corner. Corners in pixels of `grey`, sides on its edges.
// `search`, the first search's work on `grey` (ignored when it was made on another image), is reused.
std::vector<Quad> otherOutlines(const cv::Mat& grey, const Quad& taken, const PaperTuning& tuning,
                                const PaperSearch* search = nullptr);

} // namespace bubblescope
