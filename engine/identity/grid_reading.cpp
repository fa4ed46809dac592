#include "identity/grid_reading.h"

#include <algorithm>

namespace bubblescope::identity {

bool GridReading::valid() const {
    const auto n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    return rows > 0 && cols > 0 && darkness.size() == n && marks.size() == n &&
           (centres.empty() || centres.size() == n);
}

CellMark cellMarkFor(double level, double clearLevel, double partialLevel) {
    if (level >= clearLevel) {
        return CellMark::marked;
    }
    return level >= partialLevel ? CellMark::partial : CellMark::empty;
}

namespace {

// The level below which the given share of the cells lie.
double quantile(std::vector<double> levels, double share) {
    if (levels.empty()) {
        return 0;
    }
    const auto at = levels.begin() + static_cast<long>(share * static_cast<double>(levels.size() - 1));
    std::nth_element(levels.begin(), at, levels.end());
    return *at;
}

// Rows of at least this many bubbles are taken relative to their own empty cells.
constexpr int kMinRowForOwnLevel = 3;

} // namespace

GridReading gridFromLevels(int rows, int cols, std::vector<double> levels, cv::Rect2f box, double clearLevel,
                           double partialLevel) {
    // The mark scale is learnt on the answer bubbles; identity bubbles are smaller and carry glyphs
    // of their own darkness (Ş, Ğ, M, 8 darker than I, 1), so under a light pencil whole rows of empty
    // cells can sit at a partial level. Each row's levels are taken relative to its own empty cells
    // (its lower quartile: a row of one symbol is marked in only a few columns), 1 staying a full
    // mark. A row whose quartile is already a clear mark (the same digit in most columns), or a row
    // too short to have empty cells of its own, uses the grid's median instead.
    const auto n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    if (rows > 0 && cols > 0 && levels.size() == n) {
        const double gridEmpty = quantile(levels, 0.5);
        for (int r = 0; r < rows; ++r) {
            const auto begin = levels.begin() + static_cast<long>(r) * cols;
            double empty = quantile(std::vector<double>(begin, begin + cols), 0.25);
            // A row of one or two bubbles (a booklet printed as a column: one a row) has no empty cells
            // of its own to go by: its quartile would be its mark and wipe a partial one out.
            if (empty >= clearLevel || cols < kMinRowForOwnLevel) {
                empty = gridEmpty;
            }
            if (empty <= 0 || empty >= clearLevel) {
                continue;
            }
            for (auto it = begin; it != begin + cols; ++it) {
                *it = std::max(0.0, (*it - empty) / (1.0 - empty));
            }
        }
    }
    GridReading grid;
    grid.rows = rows;
    grid.cols = cols;
    grid.box = box;
    grid.marks.reserve(levels.size());
    for (double level : levels) {
        grid.marks.push_back(cellMarkFor(level, clearLevel, partialLevel));
    }
    grid.darkness = std::move(levels);
    return grid;
}

GridReading transposed(const GridReading& grid) {
    GridReading out;
    out.rows = grid.cols;
    out.cols = grid.rows;
    out.box = grid.box;
    if (!grid.valid()) {
        return out;
    }
    for (int r = 0; r < out.rows; ++r) {
        for (int c = 0; c < out.cols; ++c) {
            out.darkness.push_back(grid.darknessAt(c, r));
            out.marks.push_back(grid.markAt(c, r));
            if (!grid.centres.empty()) {
                out.centres.push_back(grid.centres[static_cast<std::size_t>(c * grid.cols + r)]);
            }
        }
    }
    return out;
}

} // namespace bubblescope::identity
