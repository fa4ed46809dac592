#pragma once
// Which columns of a grid are the choices, told by what is printed in them: a choice column prints the
// same letter (or ring) in every row, a column of question numbers a different number in each.

#include "bubblescope/engine_options.h"
#include "bubblescope/grids/bubble_grid.h"

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace bubblescope {

// How alike the unmarked cells of column `col` of `grid` look on `grey` (CV_8UC1), row against row:
// the median normalised correlation of their patches, -1 .. 1 (1 when fewer than two cells are left
// once the filled ones are set aside).
double columnLikeness(const cv::Mat& grey, const BubbleGrid& grid, int col);

// How alike the unmarked cells of row `row` look to the other cells of their columns (the median over
// the columns of each cell's median correlation with the rest of its column).
double rowLikeness(const cv::Mat& grey, const BubbleGrid& grid, int row);

// Whether a grid prints alike across each row and differently down its columns: a digit grid (a row
// of 0s, a row of 1s, ...) or the like, not answers (whose columns print one letter each). Grids of
// fewer than `minDigitGridRows` rows, or whose cells print nothing to tell, are not.
bool printsAlikeAcrossRows(const cv::Mat& grey, const BubbleGrid& grid, const GridTuning& tuning = {});

// Grids of letters take in a caption printed above or below a block when some of its letters line up
// with the columns: a first or last row whose cells do not look like the rest of their columns (by
// `minColumnLikenessLead`, and under `minChoiceColumnLikeness`) is dropped, on the grids that may be
// answer blocks (`choiceCount` columns, or up to `maxExtraColumns` more).
void dropUnlikeEndRows(const cv::Mat& grey, std::vector<BubbleGrid>& grids, int choiceCount,
                       const GridTuning& tuning = {});

// How much darker the outline of the cells of column `col` prints than the paper just around them
// (grey levels, the median over the rows): a ring's or a box's, next to nothing for a letter alone.
double outlineContrast(const cv::Mat& grey, const BubbleGrid& grid, int col);

// The first of `choiceCount` consecutive columns whose cells are alike down the column while the one
// or two columns beside them are not (question numbers printed in line with the choices, at their
// pitch), or none when that does not single out one window, or when every column's cells print in
// the same outline (`minOutlineContrast`, `minOutlineShare`: more choices printed than the exam has).
std::optional<int> choiceColumnsByGlyphs(const cv::Mat& grey, const BubbleGrid& grid, int choiceCount,
                                         const GridTuning& tuning = {});

} // namespace bubblescope
