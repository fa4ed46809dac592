#pragma once
// Printed bubbles (empty rings, squares and filled marks) on the flat sheet, before any grouping.

#include "bubblescope/engine_options.h"

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope {

struct Bubble {
    cv::Point2f centre;
    float width = 0;
    float height = 0;
    float diameter() const { return 0.5f * (width + height); }
};

// Outlines of dark, compact, convex blobs of bubble size. Shapes nested inside a larger candidate (the
// letter printed in a ring) are dropped. `grey` is CV_8UC1.
std::vector<Bubble> findBubbleCandidates(const cv::Mat& grey, const CandidateTuning& tuning,
                                         int maxCandidates);

// The letters of answer cells printed as letters alone (no ring, or one too faint to see), each taken
// for the cell around it, with the filled cells among them: the search of last resort where no grid
// of printed bubbles was found. Text of the same size comes too; grouping sorts it out.
std::vector<Bubble> findGlyphCandidates(const cv::Mat& grey, const CandidateTuning& tuning,
                                        int maxCandidates);

// The outer border of component `label` of `labels` (CV_32S), pixel by pixel as cv::findContours
// follows an 8-connected component's outer border (one point for a single pixel, none where the label
// is absent). Traced on the labels in place: on a bubble-sized box, the component's own mask and the
// bordered copy findContours makes of it cost more than the tracing.
std::vector<cv::Point> outerBorder(const cv::Mat& labels, int label);

// The ink mask the candidates are taken from (dark = 255), exposed for tests and the overlay.
cv::Mat inkMask(const cv::Mat& grey, const CandidateTuning& tuning);

} // namespace bubblescope
