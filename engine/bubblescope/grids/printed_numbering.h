#pragma once
// The answer layout numbered by the question numbers printed beside its blocks' rows, where they can
// be read, instead of by the order the blocks are read in.

#include "bubblescope/grids/answer_layout.h"

namespace bubblescope {

// Every block of `layout` (those it took questions from, and those whose rows it left spare) whose
// first printed number reads (printedFirstNumber), numbered by it:
// - when every block's numbers read and no two blocks share a number, the questions are the printed
//   rows in the order of their numbers (a block centred below the others numbered first, the first
//   column of blocks numbered down before the second, unused printed questions left spare); where
//   the numbers taken do not run 1, 2, 3, ... the numbering is uncertain (every answer is flagged);
// - when some blocks' numbers read and say otherwise than the reading order, the numbering is
//   uncertain (every answer is flagged);
// - otherwise (nothing read, or blocks numbered each from 1 as sections) the layout stays as it is.
AnswerLayout numberedByPrint(const cv::Mat& grey, const std::vector<BubbleGrid>& grids,
                             const AnswerLayout& layout, int questionCount, const NumberTuning& tuning = {});

} // namespace bubblescope
