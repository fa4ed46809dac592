#pragma once
// The question numbers printed beside the rows of an answer block, read from the digits left of each
// row's first bubble.

#include "bubblescope/engine_options.h"
#include "bubblescope/grids/bubble_grid.h"

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace bubblescope {

// What was read left of one row: the digits' glyphs found (0 where nothing there looks like a
// number) and, where every glyph reads clearly as one digit, the number they make.
struct RowNumberReading {
    int glyphs = 0;
    std::optional<int> number;
};

RowNumberReading readRowNumber(const cv::Mat& grey, const BubbleGrid& grid, int row,
                               const NumberTuning& tuning = {});

// The number printed beside the first row of `grid` on `grey` (CV_8UC1, the flat sheet), where the
// rows read agree on it: the numbers run down a block one by one, so each row read says where the
// block starts, and a few rows read alike fix it (`tuning.minAgreeingRows`, well ahead of any other
// start, and the glyph counts of the rows fitting it). None where the rows say too little or disagree.
std::optional<int> printedFirstNumber(const cv::Mat& grey, const BubbleGrid& grid,
                                      const NumberTuning& tuning = {});

} // namespace bubblescope
