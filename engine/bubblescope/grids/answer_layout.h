#pragma once
// Which grids are answer blocks, and which row of which block is question 1, 2, ...

#include "bubblescope/grids/bubble_grid.h"

#include <optional>
#include <vector>

namespace bubblescope {

struct QuestionSlot {
    int grid = -1; // index into the grids; -1: the question was not found on the sheet
    int row = 0;
    bool operator==(const QuestionSlot&) const = default;
};

struct AnswerLayout {
    std::vector<int> blocks;              // grid indices of the answer blocks, in reading order
    std::vector<int> blockQuestionCounts; // questions taken from each block (the last may be cut short)
    std::vector<QuestionSlot> questions;  // exactly `questionCount` slots
    // The blocks stand in bands of different lengths: whether the form numbers band after band or
    // down the columns of blocks cannot be told from the grids, and every answer is flagged.
    bool numberingUncertain = false;
    // Rows of answer blocks left without a question (a form printing more rows than the exam has). A
    // sheet marked there was numbered otherwise than the reading order assumes.
    std::vector<QuestionSlot> spareRows;
    // The questions were numbered by the numbers printed beside the rows (numberedByPrint), not by
    // the reading order.
    bool printedNumbers = false;
};

// Answer blocks are the grids whose rows hold exactly `choiceCount` bubbles. Single rows (a booklet
// row A-E) only count when the sheet has no taller block, and blocks whose bubbles are much larger or
// smaller than the others are left out, as are blocks whose rows are spaced far wider or closer than
// the others' (`tuning.maxBlockRowPitchRatio`), and blocks of a few rows where the others hold every
// question (`tuning.maxExampleRows`: a marking example; the numbering is uncertain where it stood
// first). Questions run down each block, blocks left to right within a band of blocks side by side,
// bands top to bottom (down the columns of blocks instead where a lower, shorter band leaves the
// first column empty: `numberingUncertain`); a form printing more rows than the exam has gives its
// first `questionCount`, and missing ones get slot grid -1.
// `notAnswers[g]`: grid g is known to be something else (a digit grid), whatever its columns.
AnswerLayout layOutAnswers(const std::vector<BubbleGrid>& grids, int questionCount, int choiceCount,
                           const GridTuning& tuning = {}, const std::vector<char>& notAnswers = {});

// Which of the grids with `choiceCount` columns print alike across their rows (printsAlikeAcrossRows):
// digit grids, kept out of the answers.
std::vector<char> digitGrids(const cv::Mat& grey, const std::vector<BubbleGrid>& grids, int choiceCount,
                             const GridTuning& tuning = {});

// Where a grid's rows hold `choiceCount` bubbles beside one or two more (a question number's box, a
// column of "not answered" bubbles), standing apart from the choices by a wider gap than the
// choices' own pitch: the first choice column. None when nothing stands apart or both ends do.
std::optional<int> choiceColumnsStart(const BubbleGrid& grid, int choiceCount, const GridTuning& tuning = {});

// The grids with every such grid cut down to its choice columns; on `grey` (the flat sheet, or empty)
// also where the extra columns stand at the choices' pitch but print differently from row to row
// (`choiceColumnsByGlyphs`).
std::vector<BubbleGrid> withChoiceColumns(const cv::Mat& grey, const std::vector<BubbleGrid>& grids,
                                          int choiceCount, const GridTuning& tuning = {});

// True when the answer blocks are surrounded by pieces of grids of the same bubbles with fewer than
// `choiceCount` columns (rows whose bubbles were lost: heavy marks merged with their neighbours), or
// when another grid of the same bubbles lies over a block: the blocks found, and the numbering, cannot
// be trusted; likewise when a block had rows rebuilt from such pieces. Every answer is then flagged.
bool answerGridsLookBroken(const std::vector<BubbleGrid>& grids, const AnswerLayout& layout, int choiceCount);

} // namespace bubblescope
