#pragma once
// The projective mapping from fractions of a printed page to pixels of the upright flat sheet, and
// its least-squares fit on pairs of printed and measured places.

#include "identity/printed_layout.h"

#include <cmath>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace bubblescope {

// Page fractions to pixels of the upright flat sheet, projective.
using PageMapping = cv::Matx33d;

cv::Point2f mapPoint(const PageMapping& h, cv::Point2f p);
PageMapping fromAffine(const identity::PageToSheet& a);

struct PointPairs {
    std::vector<cv::Point2f> from; // page fractions
    std::vector<cv::Point2f> to;   // sheet pixels
    // A measured place that is not a number (a degenerate corner) is left out.
    void add(cv::Point2f a, cv::Point2f b) {
        if (!std::isfinite(b.x) || !std::isfinite(b.y)) {
            return;
        }
        from.push_back(a);
        to.push_back(b);
    }
    void append(const PointPairs& other, int times = 1);
};

// What a fitted page mapping may do: an affine (six unknowns); a perspective down the page only (seven:
// x' = (a x + b y + c) / (h y + 1), y' likewise), as a timing track shows how its dashes grow or shrink
// down a tilted page while the perspective across it stays unknown; or a full projective (eight, the
// last entry fixed at 1).
enum class MappingModel { affine, perspectiveDown, projective };

// Least squares of `model`. None with too few pairs, or for a fit that mirrors the page.
std::optional<PageMapping> fitMapping(const PointPairs& pairs, MappingModel model, cv::Size sheet);

} // namespace bubblescope
