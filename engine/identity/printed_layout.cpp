#include "identity/printed_layout.h"

#include "form_layout.h"

#include <algorithm>
#include <limits>

namespace bubblescope::identity {

namespace {

std::optional<int> layoutVersionOf(const std::string& text) {
    const auto at = text.find(";v=");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    int version = 0;
    std::size_t i = at + 3;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        return std::nullopt;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && version < 100000; ++i) {
        version = version * 10 + (text[i] - '0');
    }
    return version;
}

std::optional<std::pair<IdentityKind, Alphabet>> kindOf(forms::GridKind kind) {
    switch (kind) {
    case forms::GridKind::studentNumber:
        return std::pair{IdentityKind::studentNumber, Alphabet::digits};
    case forms::GridKind::tcKimlikNo:
        return std::pair{IdentityKind::tcKimlikNo, Alphabet::digits};
    case forms::GridKind::studentName:
        return std::pair{IdentityKind::studentName, Alphabet::turkish};
    case forms::GridKind::booklet:
        return std::pair{IdentityKind::booklet, Alphabet::booklet};
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<PrintedGrid>> printedGridsFromQr(const std::string& qrText) {
    if (layoutVersionOf(qrText) != forms::kLayoutVersion) {
        return std::nullopt;
    }
    const auto spec = forms::specFromQrText(qrText);
    if (!spec) {
        return std::nullopt;
    }
    const forms::LayoutResult computed = forms::computeFormLayout(*spec);
    if (!computed.layout) {
        return std::nullopt;
    }
    const forms::FormLayout& layout = *computed.layout;
    const auto pw = static_cast<float>(layout.pageWidthMm);
    const auto ph = static_cast<float>(layout.pageHeightMm);
    std::vector<PrintedGrid> grids;
    for (const auto& g : layout.grids) {
        const auto kind = kindOf(g.kind);
        if (!kind || g.bubbles.empty() || g.bubbles.front().empty()) {
            continue;
        }
        PrintedGrid p;
        p.kind = kind->first;
        p.alphabet = kind->second;
        const bool booklet = p.kind == IdentityKind::booklet;
        // The layout lists bubbles by column, then row; a GridReading runs row by row.
        const int columns = static_cast<int>(g.bubbles.size());
        const int rows = static_cast<int>(g.bubbles.front().size());
        p.rows = booklet ? 1 : rows;
        p.cols = booklet ? rows : columns;
        float left = std::numeric_limits<float>::max(), top = left, right = -left, bottom = -left;
        for (int r = 0; r < p.rows; ++r) {
            for (int c = 0; c < p.cols; ++c) {
                const forms::Bubble& b =
                    booklet ? g.bubbles[0][static_cast<std::size_t>(c)]
                            : g.bubbles[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
                p.centres.emplace_back(static_cast<float>(b.x) / pw, static_cast<float>(b.y) / ph);
                p.diameter = static_cast<float>(2 * b.r) / pw;
                left = std::min(left, static_cast<float>(b.x - b.r));
                right = std::max(right, static_cast<float>(b.x + b.r));
                top = std::min(top, static_cast<float>(b.y - b.r));
                bottom = std::max(bottom, static_cast<float>(b.y + b.r));
            }
        }
        p.box = {left / pw, top / ph, (right - left) / pw, (bottom - top) / ph};
        grids.push_back(std::move(p));
    }
    return grids;
}

std::vector<LayoutHint> hintsFor(const std::vector<PrintedGrid>& printed) {
    std::vector<LayoutHint> hints;
    for (const auto& p : printed) {
        hints.push_back({p.kind, p.box, p.rows, p.cols});
    }
    return hints;
}

GridReading measurePrinted(const PrintedGrid& grid, cv::Size sheet, const LevelAt& levelAt,
                           const MarkThresholds& thresholds) {
    const auto w = static_cast<float>(sheet.width);
    const auto h = static_cast<float>(sheet.height);
    std::vector<double> levels;
    levels.reserve(grid.centres.size());
    for (const auto& c : grid.centres) {
        levels.push_back(levelAt({c.x * w, c.y * h}, grid.diameter * w));
    }
    const cv::Rect2f box(grid.box.x * w, grid.box.y * h, grid.box.width * w, grid.box.height * h);
    return gridFromLevels(grid.rows, grid.cols, std::move(levels), box, thresholds.clear, thresholds.partial);
}

IdentityReading readIdentityWithLayout(const ClassifyInput& found, const std::vector<PrintedGrid>& printed,
                                       const LevelAt& levelAt, const MarkThresholds& thresholds) {
    std::vector<GridReading> grids = found.grids ? *found.grids : std::vector<GridReading>{};
    ClassifyInput input = found;
    input.grids = &grids;
    input.hints = hintsFor(printed);
    input.hintsOnly = true;
    std::vector<GridRole> roles = classifyGrids(input);
    // Our forms print each field once, so a kind not claimed from the search is measured in place.
    for (const auto& p : printed) {
        const bool claimed =
            std::any_of(roles.begin(), roles.end(), [&](const GridRole& r) { return r.kind == p.kind; });
        if (!claimed) {
            grids.push_back(measurePrinted(p, found.sheet, levelAt, thresholds));
            roles.push_back({static_cast<int>(grids.size()) - 1, p.kind, p.alphabet});
        }
    }
    return readRoles(grids, std::move(roles));
}

} // namespace bubblescope::identity
