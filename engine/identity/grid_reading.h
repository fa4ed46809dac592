#pragma once
// The neutral input of identity reading: one grid of bubbles as the engine measured it. The engine's
// BubbleGrid maps onto it directly (rows, cols, row-by-row order, bounds()); darkness is the bubble's
// level on the sheet's learnt mark scale and the mark decision uses the engine's thresholds.

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope::identity {

enum class CellMark { empty, partial, marked };

struct GridReading {
    int rows = 0;
    int cols = 0;
    std::vector<double> darkness;     // rows * cols, row by row, left to right; 0 paper .. 1 filled
    std::vector<CellMark> marks;      // same order
    cv::Rect2f box;                   // on the flat sheet, in pixels
    std::vector<cv::Point2f> centres; // same order, pixels; may be empty when only the box is known

    double darknessAt(int row, int col) const { return darkness[index(row, col)]; }
    CellMark markAt(int row, int col) const { return marks[index(row, col)]; }
    bool valid() const;

private:
    std::size_t index(int row, int col) const { return static_cast<std::size_t>(row * cols + col); }
};

// The engine's two thresholds on the 0..1 mark level: a clear mark from `clearLevel` up, a partial
// (faint or erased) one from `partialLevel` up.
CellMark cellMarkFor(double level, double clearLevel, double partialLevel);

// A reading from levels (on the sheet's mark scale), deciding every cell with the thresholds above
// once each row is shifted so that its own empty cells sit at 0 (see the .cpp for why); the stored
// darkness is the shifted level.
GridReading gridFromLevels(int rows, int cols, std::vector<double> levels, cv::Rect2f box, double clearLevel,
                           double partialLevel);

// The same grid seen with rows and columns swapped (a column of five booklet bubbles read as a row).
GridReading transposed(const GridReading& grid);

} // namespace bubblescope::identity
