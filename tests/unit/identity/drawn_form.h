#pragma once
// One of our own forms drawn from its printed layout at 8 px/mm: rings, filled answers, identity
// grids and the QR code, on a darker desk so that the paper is found.

#include "forms/form_layout.h"

#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

namespace drawnform {

inline constexpr double kPxPerMm = 8.0;
inline constexpr int kDeskMargin = 80; // pixels of desk around the page

struct Filling {
    // Whether choice c of question q is filled; by default question q has choice q % 5.
    std::function<bool(int q, int c)> marked = [](int q, int c) { return c == q % 5; };
    // Questions whose printed rings are left out (as if smudged away by an eraser).
    std::function<bool(int q)> ringless = [](int) { return false; };
    // Identity grids whose printed rings are left out (a 1-bit scan drops them); their marks stay.
    std::function<bool(forms::GridKind kind)> ringlessGrid = [](forms::GridKind) { return false; };
    // The QR code's text; the layout's own when empty, none at all when "-".
    std::string qrText;
};

// The identity grids carry 2024000517, ŞÜKRÜ ÇİFTÇİ, booklet D and T.C. 10000000147.
cv::Mat drawnForm(const forms::FormLayout& layout, const Filling& filling = {});

} // namespace drawnform
