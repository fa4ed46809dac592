#include "identity/grid_reading.h"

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

GridReading gridFromLevels(int rows, int cols, std::vector<double> levels, cv::Rect2f box, double clearLevel,
                           double partialLevel) {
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
