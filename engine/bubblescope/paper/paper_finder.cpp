#include "bubblescope/paper/paper_finder.h"

#include "bubblescope/paper/bright_region_quads.h"
#include "bubblescope/paper/edge_line_quads.h"
#include "bubblescope/paper/flatten.h"
#include "bubblescope/paper/paper_side_lines.h"
#include "bubblescope/paper/quad_evidence.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <vector>

namespace bubblescope {
namespace {

struct Outline {
    Quad quad;
    double score; // edge evidence, weighed down for an odd proportion
    double share; // edge score per pixel of perimeter: 1 when every side shows its edge all along
    double minSupport;
    bool a4Like; // of our forms' proportion once the perspective is taken out
};

double perimeter(const Quad& q) {
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        sum += cv::norm(q[(i + 1) % 4] - q[i]);
    }
    return sum;
}

// The edge evidence of one candidate outline; sampling stops early at a side that cannot reach
// `stopBelow` support (its score is then meaningless).
Outline weigh(const cv::Mat& steps, const Quad& quad, double paperLevel, const PaperTuning& tuning,
              double stopBelow) {
    const QuadEvidence e = quadEvidence(steps, quad, paperLevel, tuning.minEdgeStep, stopBelow);
    const double share = e.score / std::max(1.0, perimeter(quad));
    if (e.minSupport < stopBelow) {
        return {quad, e.score, share, e.minSupport, false};
    }
    // Our forms are A4 (1 : 1.414); an outline of a quite different proportion, once the perspective
    // is taken out, is more likely a sheet merged with its neighbour or part of one.
    const cv::Size flat = flatSizeFor(quad, FlatTuning{});
    const double proportion = static_cast<double>(std::max(flat.width, flat.height)) /
                              std::max(1, std::min(flat.width, flat.height));
    const bool a4Like =
        std::abs(std::log(proportion / std::sqrt(2.0))) <= std::log(tuning.maxProportionRatio);
    return {quad, e.score * (a4Like ? 1.0 : tuning.oddProportionWeight), share, e.minSupport, a4Like};
}

// The candidate with the most edge evidence whose every side shows the paper's edge (or bright paper
// running out of the frame).
std::optional<Outline> bestSupported(const cv::Mat& steps, const std::vector<Quad>& candidates,
                                     double paperLevel, const PaperTuning& tuning) {
    std::optional<Outline> best;
    for (const Quad& quad : candidates) {
        const Outline o = weigh(steps, quad, paperLevel, tuning, tuning.minSideSupport);
        if (o.minSupport < tuning.minSideSupport || o.share < tuning.minScoreShare) {
            continue; // most of the few thousand line candidates end here
        }
        if (o.score > (best ? best->score : 0.0)) {
            best = o;
        }
    }
    return best;
}

} // namespace

PaperWorkCopy paperWorkCopy(const cv::Mat& grey, const PaperTuning& tuning) {
    PaperWorkCopy work;
    const int longSide = std::max(grey.cols, grey.rows);
    // Whole-number reduction: OpenCV's area averaging has a fast path only for integer factors.
    work.step = std::max(1, (longSide + tuning.workLongSide - 1) / tuning.workLongSide);
    cv::Mat small;
    if (work.step > 1) {
        const double scale = 1.0 / work.step;
        cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    } else {
        small = grey;
    }
    cv::GaussianBlur(small, work.blurred, cv::Size(5, 5), 0);
    // Closing removes dark lines thinner than its kernel (printed rules, bubble rings, the text lines of
    // a paper underneath, wood grain) and keeps the steps between the sheet and what it lies on: the
    // edges are searched and weighed there.
    work.closingKernel =
        2 * std::max(1, static_cast<int>(
                            std::lround(tuning.closingFraction * std::max(small.cols, small.rows) / 2))) +
        1;
    cv::morphologyEx(
        work.blurred, work.steps, cv::MORPH_CLOSE,
        cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(work.closingKernel, work.closingKernel)));
    return work;
}

Quad toWorkCopy(const Quad& pixels, const PaperWorkCopy& work) {
    const auto scale = static_cast<float>(1.0 / work.step);
    Quad out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = cv::Point2f((pixels[i].x + 0.5f) * scale - 0.5f, (pixels[i].y + 0.5f) * scale - 0.5f);
    }
    return out;
}

Quad fromWorkCopy(const Quad& onCopy, const PaperWorkCopy& work) {
    const auto scale = static_cast<float>(1.0 / work.step);
    Quad out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = cv::Point2f((onCopy[i].x + 0.5f) / scale - 0.5f, (onCopy[i].y + 0.5f) / scale - 0.5f);
    }
    return out;
}

Quad sidesOnEdges(const cv::Mat& grey, const PaperWorkCopy& work, const Quad& onCopy,
                  const PaperTuning& tuning) {
    // Onto the edge on the small copy first (candidate lines are good to a pixel or two there), then
    // at full resolution within a couple of small-copy pixels.
    Quad corners = orderCorners(refineSidesOnEdges(work.steps, onCopy, 5.0f, tuning.smallRefineStep));
    const double copyArea = static_cast<double>(work.steps.cols) * work.steps.rows;
    if (!isConvex(corners) || quadArea(corners) < tuning.minAreaFraction * copyArea) {
        corners = onCopy;
    }
    corners = fromWorkCopy(corners, work);
    const Quad fine = orderCorners(
        refineSidesOnEdges(grey, corners, static_cast<float>(tuning.fineWindow / (1.0 / work.step)),
                           tuning.fineRefineStep, work.closingKernel * work.step / 2));
    return isConvex(fine) ? fine : corners;
}

PaperResult findPaper(const cv::Mat& grey, const PaperTuning& tuning, PaperSearch* keep) {
    PaperResult result{fullFrameQuad(grey.cols, grey.rows), false};
    if (grey.empty()) {
        return result;
    }
    const int longSide = std::max(grey.cols, grey.rows);
    PaperSearch own;
    PaperSearch& search = keep ? *keep : own;
    search = PaperSearch{grey, paperWorkCopy(grey, tuning), {}, std::nullopt};
    const PaperWorkCopy& work = search.work;
    const cv::Mat& steps = work.steps;
    search.bright = brightRegionQuads(work.blurred, tuning.minAreaFraction);
    const BrightRegionQuads& bright = search.bright;
    const double frameArea = static_cast<double>(steps.cols) * steps.rows;
    // A page filling the frame (a flatbed scan) has no edges to show; an outline inside it must be
    // clearly a sheet, not a shaded box of the print.
    const bool fillsFrame =
        bright.classic && quadArea(bright.quads.front()) >= tuning.fillingAreaFraction * frameArea;
    std::optional<Outline> outline;
    if (fillsFrame) {
        // A scan on a dark lid: when the bright region's own outline is of A4 proportion and already
        // shows the paper's edge all round, the straight-line search (Canny and Hough, the dearest
        // step here) could only offer the same sides again. One of another proportion may be the
        // sheet merged with papers underneath, which the lines can still cut apart.
        outline = bestSupported(steps, {bright.quads.front()}, bright.otsuLevel, tuning);
        if (outline && (!outline->a4Like || outline->share < tuning.clearOutlineShare)) {
            outline.reset();
        }
    }
    if (!outline) {
        std::vector<Quad> candidates = bright.quads;
        search.lined = edgeLineQuads(steps, tuning.minAreaFraction, tuning.maxEdgeLines);
        candidates.insert(candidates.end(), search.lined->begin(), search.lined->end());
        outline = bestSupported(steps, candidates, bright.otsuLevel, tuning);
    }
    std::optional<Quad> chosen;
    bool byEdges = false;
    if (outline && (!fillsFrame || outline->share >= tuning.clearOutlineShare)) {
        chosen = outline->quad;
        byEdges = true;
    } else if (bright.classic) {
        // No outline shows edges on all four sides (a scan, a faint photo): the largest bright region is
        // still the best guess.
        chosen = bright.quads.front();
    }
    if (!chosen) {
        return result;
    }
    Quad corners = sidesOnEdges(grey, work, *chosen, tuning);
    const float snap = static_cast<float>(tuning.frameSnapFraction * longSide);
    const auto w = static_cast<float>(grey.cols), h = static_cast<float>(grey.rows);
    // The mask's outermost pixels lie half a pixel inside the frame; page-filling scans snap to it. An
    // outline fitted on the sheet's visible edges keeps its corners: a photographed sheet often ends a
    // dozen pixels short of the frame, and a corner cut off by the frame lies where its two sides meet
    // past it (within reach: lines that meet far out were not the paper's sides).
    const float reach = byEdges ? static_cast<float>(tuning.maxCornerOutside * longSide) : 0.0f;
    const auto onFrame = [&](float v, float edge, float size) {
        if (v < edge) {
            return v >= -reach && byEdges ? v : 0.0f;
        }
        if (v > size - edge) {
            return v <= size + reach && byEdges ? v : size;
        }
        return v;
    };
    for (auto& p : corners) {
        const float edge =
            byEdges ? 0.0f : snap + 1.0f / static_cast<float>(1.0 / work.step); // a pixel of the copy
        p.x = onFrame(p.x, edge, w);
        p.y = onFrame(p.y, edge, h);
    }
    result.corners = corners;
    result.found = true;
    return result;
}

std::vector<Quad> otherOutlines(const cv::Mat& grey, const Quad& taken, const PaperTuning& tuning,
                                const PaperSearch* search) {
    if (grey.empty() || tuning.otherOutlines <= 0) {
        return {};
    }
    const bool sameImage = search && search->grey.data == grey.data && search->grey.size() == grey.size() &&
                           search->grey.step == grey.step;
    PaperSearch fresh;
    if (!sameImage) {
        fresh.work = paperWorkCopy(grey, tuning);
        fresh.bright = brightRegionQuads(fresh.work.blurred, tuning.minAreaFraction);
    }
    const PaperSearch& made = sameImage ? *search : fresh;
    const PaperWorkCopy& work = made.work;
    const BrightRegionQuads& bright = made.bright;
    std::vector<Quad> candidates = bright.quads;
    const std::vector<Quad> lined = made.lined ? *made.lined
                                               : edgeLineQuads(work.steps, tuning.minAreaFraction, tuning.maxEdgeLines);
    candidates.insert(candidates.end(), lined.begin(), lined.end());
    // Every candidate is weighed in full here: the paper's true outline may be the one whose side
    // along a paper of the same white shows too little of its edge to be chosen first.
    std::vector<Outline> weighed;
    weighed.reserve(candidates.size());
    for (const Quad& quad : candidates) {
        const Outline o = weigh(work.steps, quad, bright.otsuLevel, tuning, 0);
        if (o.share >= tuning.otherOutlineShare) {
            weighed.push_back(o);
        }
    }
    std::stable_sort(weighed.begin(), weighed.end(),
                     [](const Outline& a, const Outline& b) { return a.score > b.score; });
    const double apart = tuning.distinctOutline * std::max(work.steps.cols, work.steps.rows);
    std::vector<Quad> kept{toWorkCopy(taken, work)};
    std::vector<Quad> out;
    for (const Outline& o : weighed) {
        if (static_cast<int>(out.size()) >= tuning.otherOutlines) {
            break;
        }
        if (std::any_of(kept.begin(), kept.end(),
                        [&](const Quad& k) { return cornerDistance(k, o.quad) < apart; })) {
            continue;
        }
        kept.push_back(o.quad);
        out.push_back(sidesOnEdges(grey, work, o.quad, tuning));
    }
    return out;
}

} // namespace bubblescope
