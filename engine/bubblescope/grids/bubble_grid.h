#pragma once
// Grouping bubble candidates into grids: rows of equally spaced bubbles stacked at a regular pitch.
// Every grid is kept (answer blocks, digit and letter columns, single rows); callers classify them.

#include "bubblescope/grids/bubble_candidates.h"
#include "bubblescope/engine_options.h"

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope {

struct BubbleGrid {
    int rows = 0;
    int cols = 0;
    std::vector<cv::Point2f> centres; // rows * cols, row by row, left to right
    std::vector<char> observed;       // 1 where a candidate was seen, 0 where the lattice filled it in
    float diameter = 0;               // median bubble diameter
    float colPitch = 0;               // centre distance between neighbouring columns
    float rowPitch = 0;               // between neighbouring rows (0 for a single row)
    // Rows at its edge were rebuilt from the bubbles of a narrower grid piece (heavy marks had broken
    // them off): the grid is likely whole, but its columns in those rows are a guess.
    bool tookPieces = false;

    cv::Point2f at(int row, int col) const { return centres[static_cast<std::size_t>(row * cols + col)]; }
    cv::Rect2f bounds() const;
};

std::vector<BubbleGrid> groupIntoGrids(const std::vector<Bubble>& bubbles, const GridTuning& tuning);

} // namespace bubblescope
