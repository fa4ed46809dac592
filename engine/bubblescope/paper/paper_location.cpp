/*
 * Settles on four corners for the sheet, from fractions given by hand or else from findPaper, and
 * notes the source. The pixel corners are decided first and the fractions derived from them at the
 * end, so the two agree on either path, fallback included.
 */
#include "bubblescope/paper/paper_location.h"

#include "bubblescope/paper/paper_finder.h"

namespace bubblescope {

const char* cornersSourceWord(CornersSource source) {
    switch (source) {
    case CornersSource::automatic:
        return "auto";
    case CornersSource::manual:
        return "manual";
    case CornersSource::none:
        break;
    }
    return "none";
}

PaperLocation locatePaper(const cv::Mat& grey, const std::optional<Quad>& manualFractions,
                          const EngineOptions& options) {
    PaperLocation location;
    if (manualFractions) {
        Quad clamped = toFractions(fromFractions(*manualFractions, 1, 1), 1, 1);
        const Quad ordered = orderCorners(clamped);
        location.pixels = fromFractions(ordered, grey.cols, grey.rows);
        location.source = CornersSource::manual;
        // Degenerate hand-made corners (all on one line) cannot be flattened: fall back to the frame.
        if (!isConvex(location.pixels) || quadArea(location.pixels) < 16.0) {
            // The source stays manual although the corners are now the frame's. A convex 4 by 4
            // pixel square, area 16, is still kept.
            location.pixels = fullFrameQuad(grey.cols, grey.rows);
        }
    } else {
        // Filled by findPaper through the raw pointer, then shared as const so that otherOutlines
        // can reuse the small copy and candidates. It is set even when no paper is found; for an
        // empty image it stays unfilled.
        auto search = std::make_shared<PaperSearch>();
        const PaperResult paper = findPaper(grey, options.paper, search.get());
        location.search = std::move(search);
        location.pixels = paper.corners;
        location.source = paper.found ? CornersSource::automatic : CornersSource::none;
    }
    location.fractions = toFractions(location.pixels, grey.cols, grey.rows);
    return location;
}

} // namespace bubblescope
