#include "bubblescope/grids/answer_layout.h"

#include <gtest/gtest.h>

using namespace bubblescope;

namespace {

// A lattice grid with its first centre at (x, y).
BubbleGrid grid(float x, float y, int rows, int cols, float diameter = 20, float rowPitchShare = 1.7f) {
    BubbleGrid g;
    g.rows = rows;
    g.cols = cols;
    g.diameter = diameter;
    g.colPitch = 1.5f * diameter;
    g.rowPitch = rows > 1 ? rowPitchShare * diameter : 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            g.centres.emplace_back(x + static_cast<float>(c) * g.colPitch,
                                   y + static_cast<float>(r) * g.rowPitch);
            g.observed.push_back(1);
        }
    }
    return g;
}

std::vector<QuestionSlot> slots(std::initializer_list<std::pair<int, int>> list) {
    std::vector<QuestionSlot> out;
    for (auto [g, r] : list) {
        out.push_back({g, r});
    }
    return out;
}

} // namespace

// Down each block, blocks left to right within a band, bands top to bottom; other grids are no answers.
TEST(AnswerLayout, ReadingOrderAcrossBands) {
    const std::vector<BubbleGrid> grids{
        grid(600, 700, 2, 5),   // 0: lower band, right
        grid(100, 100, 3, 5),   // 1: upper band, left
        grid(100, 705, 2, 5),   // 2: lower band, left (a little lower than its neighbour)
        grid(400, 110, 3, 5),   // 3: upper band, right
        grid(800, 100, 10, 10), // 4: a digit grid
        grid(100, 500, 1, 5),   // 5: a booklet row A-E
    };
    const AnswerLayout layout = layOutAnswers(grids, 10, 5);
    EXPECT_EQ(layout.blocks, (std::vector<int>{1, 3, 2, 0}));
    EXPECT_EQ(layout.blockQuestionCounts, (std::vector<int>{3, 3, 2, 2}));
    EXPECT_EQ(layout.questions,
              slots({{1, 0}, {1, 1}, {1, 2}, {3, 0}, {3, 1}, {3, 2}, {2, 0}, {2, 1}, {0, 0}, {0, 1}}));
}

TEST(AnswerLayout, MorePrintedThanAskedTakesTheFirstInReadingOrder) {
    const std::vector<BubbleGrid> grids{grid(400, 100, 20, 4), grid(100, 100, 20, 4)};
    const AnswerLayout layout = layOutAnswers(grids, 25, 4);
    EXPECT_EQ(layout.blocks, (std::vector<int>{1, 0}));
    EXPECT_EQ(layout.blockQuestionCounts, (std::vector<int>{20, 5}));
    ASSERT_EQ(layout.questions.size(), 25u);
    EXPECT_EQ(layout.questions[24], (QuestionSlot{0, 4}));
}

TEST(AnswerLayout, FewerFoundThanAskedLeavesTheRestUnplaced) {
    const AnswerLayout layout = layOutAnswers({grid(100, 100, 4, 5)}, 6, 5);
    ASSERT_EQ(layout.questions.size(), 6u);
    EXPECT_EQ(layout.questions[3], (QuestionSlot{0, 3}));
    EXPECT_EQ(layout.questions[4].grid, -1);
    EXPECT_EQ(layout.questions[5].grid, -1);
}

TEST(AnswerLayout, SingleRowsCountOnlyWhenNothingTaller) {
    const std::vector<BubbleGrid> rows{grid(100, 100, 1, 5), grid(100, 200, 1, 5)};
    EXPECT_EQ(layOutAnswers(rows, 2, 5).blocks, (std::vector<int>{0, 1}));
    EXPECT_TRUE(layOutAnswers(rows, 2, 4).blocks.empty());
}

TEST(AnswerLayout, BlocksOfAnotherBubbleSizeAreLeftOut) {
    const std::vector<BubbleGrid> grids{grid(100, 100, 10, 5, 20), grid(400, 100, 10, 5, 21),
                                        grid(700, 100, 3, 5, 45)};
    EXPECT_EQ(layOutAnswers(grids, 20, 5).blocks, (std::vector<int>{0, 1}));
}

// A marking example printed beside the answers (a correct and a wrong way to fill a row of four) has the
// answers' bubbles but rows far apart: it is no answer block, and the answers' numbering starts at the
// block itself. Blocks whose rows are spaced a little differently are answers all the same.
TEST(AnswerLayout, BlocksOfAnotherRowSpacingAreLeftOut) {
    struct Case {
        float rowPitchShare;
        std::vector<int> blocks;
    };
    for (const Case& c : {Case{3.4f, {1, 2}}, Case{0.9f, {1, 2}}, Case{1.9f, {0, 1, 2}}}) {
        const std::vector<BubbleGrid> grids{grid(20, 300, 2, 4, 20, c.rowPitchShare), grid(200, 100, 20, 4),
                                            grid(400, 100, 20, 4)};
        // 42 questions: the two long blocks alone do not hold them, so the short one is wanted.
        EXPECT_EQ(layOutAnswers(grids, 42, 4).blocks, c.blocks) << "row pitch share " << c.rowPitchShare;
    }
}

// Pieces of four-column blocks with lost columns next to a complete one make the numbering untrustworthy;
// unrelated narrow grids elsewhere on the page (a two-letter name grid above the answers) do not.
TEST(AnswerLayout, BrokenBlocksAroundTheAnswersAreNoticed) {
    std::vector<BubbleGrid> grids{grid(700, 300, 20, 4)};
    EXPECT_FALSE(answerGridsLookBroken(grids, layOutAnswers(grids, 20, 4), 4));
    grids.push_back(grid(100, 50, 5, 2)); // above the answers, ends before them
    EXPECT_FALSE(answerGridsLookBroken(grids, layOutAnswers(grids, 20, 4), 4));
    for (int i = 0; i < 3; ++i) {
        grids.push_back(grid(100, 300 + 110 * static_cast<float>(i), 3, 3));
    }
    EXPECT_TRUE(answerGridsLookBroken(grids, layOutAnswers(grids, 20, 4), 4));
    EXPECT_FALSE(answerGridsLookBroken({}, AnswerLayout{}, 4));
}

// A block cut in two (a lost row) reads as one column: its upper part first, then the rest, then the
// block to its right.
TEST(AnswerLayout, APartBlockReadsDownItsColumn) {
    const std::vector<BubbleGrid> grids{grid(400, 100, 10, 4), grid(100, 260, 6, 4), grid(100, 100, 3, 4)};
    const AnswerLayout layout = layOutAnswers(grids, 19, 4);
    EXPECT_EQ(layout.blocks, (std::vector<int>{2, 1, 0}));
}

// Two rows of a block that lost a bubble each sit right above it as a narrower piece: the numbering of
// everything after them is off, so the sheet is flagged.
TEST(AnswerLayout, PieceRightAboveABlockIsNoticed) {
    std::vector<BubbleGrid> grids{grid(100, 168, 20, 4), grid(400, 100, 22, 4)};
    EXPECT_FALSE(answerGridsLookBroken(grids, layOutAnswers(grids, 42, 4), 4));
    grids.push_back(grid(100, 100, 2, 3)); // rows at 100 and 134, the block starts at 168
    EXPECT_TRUE(answerGridsLookBroken(grids, layOutAnswers(grids, 42, 4), 4));
    // The same block after taking that piece back: whole, but still flagged.
    grids = {grid(100, 100, 22, 4), grid(400, 100, 22, 4)};
    EXPECT_FALSE(answerGridsLookBroken(grids, layOutAnswers(grids, 44, 4), 4));
    grids[0].tookPieces = true;
    EXPECT_TRUE(answerGridsLookBroken(grids, layOutAnswers(grids, 44, 4), 4));
}

// Bands of blocks of different lengths: a lower band leaving the first column empty is read down the
// columns of blocks, a lower band one block short band after band; both numberings are guesses and
// flagged. Bands of equal length read band after band, trusted.
TEST(AnswerLayout, BandsOfDifferentLengths) {
    struct Case {
        const char* name;
        std::vector<BubbleGrid> grids;
        std::vector<int> blocks;
        bool uncertain;
    };
    const std::vector<Case> cases{
        {"a block centred under the middle one",
         {grid(100, 100, 4, 4), grid(400, 100, 4, 4), grid(700, 100, 4, 4), grid(405, 400, 4, 4)},
         {0, 1, 3, 2},
         true},
        {"the last band a block short",
         {grid(100, 100, 4, 4), grid(400, 100, 4, 4), grid(700, 100, 4, 4), grid(100, 400, 4, 4)},
         {0, 1, 2, 3},
         true},
        {"two full bands",
         {grid(100, 100, 4, 4), grid(400, 100, 4, 4), grid(100, 400, 4, 4), grid(400, 400, 4, 4)},
         {0, 1, 2, 3},
         false},
    };
    for (const Case& c : cases) {
        const AnswerLayout layout = layOutAnswers(c.grids, 16, 4);
        EXPECT_EQ(layout.blocks, c.blocks) << c.name;
        EXPECT_EQ(layout.numberingUncertain, c.uncertain) << c.name;
    }
}

// Rows of four choices with extra bubbles beside them: cut to the choices only where the extras stand
// apart by a wider gap, and only where one end does.
TEST(AnswerLayout, ExtraColumnsStandingApart) {
    struct Case {
        const char* name;
        std::vector<float> xs; // column centres
        std::optional<int> first;
    };
    const std::vector<Case> cases{
        {"two extras on the right", {0, 30, 60, 90, 150, 180}, 0},
        {"a number's box on the left", {0, 50, 80, 110, 140}, 1},
        {"all at one pitch", {0, 30, 60, 90, 120}, std::nullopt},
        {"both ends apart", {0, 50, 80, 110, 140, 190}, std::nullopt},
        {"three extras", {0, 30, 60, 90, 150, 180, 210}, std::nullopt},
    };
    for (const Case& c : cases) {
        BubbleGrid g = grid(100, 100, 3, static_cast<int>(c.xs.size()));
        for (int r = 0; r < g.rows; ++r) {
            for (int col = 0; col < g.cols; ++col) {
                g.centres[static_cast<std::size_t>(r * g.cols + col)].x = 100 + c.xs[static_cast<std::size_t>(col)];
            }
        }
        EXPECT_EQ(choiceColumnsStart(g, 4), c.first) << c.name;
        const BubbleGrid cut = withChoiceColumns(cv::Mat(), {g}, 4)[0];
        EXPECT_EQ(cut.cols, c.first ? 4 : g.cols) << c.name;
        if (c.first) {
            EXPECT_FLOAT_EQ(cut.at(2, 0).x, 100 + c.xs[static_cast<std::size_t>(*c.first)]) << c.name;
        }
    }
}
