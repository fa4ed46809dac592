// Question numbers printed beside the rows: read in desktop fonts, and the questions numbered by them
// where the blocks stand otherwise than the reading order numbers them.

#include "bubblescope/grids/grids.h"
#include "bubblescope/sheet/sheet_reader.h"
#include "numbered_sheet.h"

#include <gtest/gtest.h>
#include <set>

using namespace bubblescope;

namespace {

const cv::Size kSheet{620, 900};

int markOf(int number) {
    return (number * 7 + 3) % 4;
}

std::map<int, int> marksUpTo(int last) {
    std::map<int, int> marks;
    for (int n = 1; n <= last; ++n) {
        if (n % 9 != 0) { // every ninth left blank
            marks[n] = markOf(n);
        }
    }
    return marks;
}

std::optional<int> wanted(int number) {
    return number % 9 == 0 ? std::nullopt : std::optional<int>(markOf(number));
}

// The answer blocks of a drawn sheet, as the grids find them.
std::vector<BubbleGrid> blocksOf(const cv::Mat& grey) {
    std::vector<BubbleGrid> blocks;
    for (const BubbleGrid& g :
         groupIntoGrids(findBubbleCandidates(grey, CandidateTuning{}, 20000), GridTuning{})) {
        if (g.cols == numbered::kChoices && g.rows >= 2) {
            blocks.push_back(g);
        }
    }
    std::sort(blocks.begin(), blocks.end(),
              [](const BubbleGrid& a, const BubbleGrid& b) { return a.bounds().x < b.bounds().x; });
    return blocks;
}

} // namespace

// One block of ten, numbered from `first`, in the fonts installed with the program's packages; the
// digits are never the engine's own drawings. Numbers running from 1 to 2 digits and 2 to 3 fix the
// start by their glyph count as well.
TEST(QuestionNumbers, TheFirstNumberOfABlockReadsInDesktopFonts) {
    const numbered::Font fonts[] = {
        {"DejaVu Sans", true, "."},  {"DejaVu Sans", false, ""},       {"DejaVu Serif", false, "."},
        {"DejaVu Serif", true, ")"}, {"DejaVu Sans Mono", false, "."}, {"DejaVu Sans Mono", true, ""},
    };
    for (const numbered::Font& font : fonts) {
        for (const int first : {1, 36, 91, 121}) {
            SCOPED_TRACE(font.family + (font.bold ? " bold " : " ") + std::to_string(first));
            const cv::Mat grey = numbered::drawSheet(kSheet, {{{200, 150}, first, 10}}, marksUpTo(200), font);
            const std::vector<BubbleGrid> blocks = blocksOf(grey);
            ASSERT_EQ(blocks.size(), 1u);
            ASSERT_EQ(blocks[0].rows, 10);
            EXPECT_EQ(printedFirstNumber(grey, blocks[0]), std::optional<int>(first));
        }
    }
    // Digits printed close enough to touch are one blob of ink, cut where it is thinnest.
    for (const int first : {21, 88}) {
        SCOPED_TRACE("touching digits " + std::to_string(first));
        const cv::Mat grey = numbered::drawSheet(kSheet, {{{200, 150}, first, 10}}, marksUpTo(200),
                                                 {"DejaVu Sans", true, "", -3});
        const std::vector<BubbleGrid> blocks = blocksOf(grey);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(printedFirstNumber(grey, blocks[0]), std::optional<int>(first));
    }
    const cv::Mat bare = numbered::drawSheet(kSheet, {{{200, 150}, 1, 10}}, marksUpTo(10), {}, {0});
    const std::vector<BubbleGrid> blocks = blocksOf(bare);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(printedFirstNumber(bare, blocks[0]), std::nullopt) << "no number printed, none read";
}

// Blocks standing otherwise than the reading order (band after band, left to right) numbers them:
// the printed numbers decide, and the answers are sure. A form printing more than the exam uses
// gives the exam's questions by their numbers, not the first blocks read.
TEST(PrintedNumbering, QuestionsFollowThePrintedNumbers) {
    struct Case {
        const char* name;
        std::vector<numbered::Block> blocks;
        int questions;
    };
    // Blocks of eight rows: a column of ten would also be a digit column of an identity field.
    const std::vector<numbered::Block> downColumns{
        {{110, 120}, 1, 8}, {{400, 120}, 17, 8}, {{110, 470}, 9, 8}, {{400, 470}, 25, 8}};
    const Case cases[] = {
        {"numbered down the columns of blocks", downColumns, 32},
        {"... for an exam of the first two blocks' questions", downColumns, 16},
        {"a block centred below the others numbered first",
         {{{110, 120}, 9, 8}, {{400, 120}, 17, 8}, {{255, 470}, 1, 8}},
         24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat grey = numbered::drawSheet(kSheet, c.blocks, marksUpTo(c.questions));
        const AnswerReading r = readAnswers(grey, c.questions, numbered::kChoices, EngineOptions{});
        ASSERT_EQ(r.detectedChoices.size(), static_cast<std::size_t>(c.questions));
        EXPECT_TRUE(r.layout.printedNumbers);
        for (int q = 0; q < c.questions; ++q) {
            EXPECT_EQ(r.detectedChoices[static_cast<std::size_t>(q)], wanted(q + 1)) << "question " << q + 1;
        }
        EXPECT_TRUE(r.suspects.empty()) << r.suspects.size() << " flagged";
        int taken = 0;
        for (const SectionResult& s : r.sections) {
            taken += s.questionCount;
        }
        EXPECT_EQ(taken, c.questions);
    }
}

// Numbers that skip (other fields printed where 9-16 would be): the rows are taken in the order of
// their numbers, but which is which of the exam's questions is a guess, and every answer is flagged.
TEST(PrintedNumbering, SkippingNumbersAreTakenInOrderAndFlagged) {
    const cv::Mat grey =
        numbered::drawSheet(kSheet, {{{400, 120}, 17, 8}, {{110, 470}, 1, 8}}, marksUpTo(24));
    const AnswerReading r = readAnswers(grey, 16, numbered::kChoices, EngineOptions{});
    EXPECT_TRUE(r.layout.printedNumbers);
    ASSERT_EQ(r.detectedChoices.size(), 16u);
    for (int q = 0; q < 16; ++q) {
        EXPECT_EQ(r.detectedChoices[static_cast<std::size_t>(q)], wanted(q < 8 ? q + 1 : q + 9))
            << "question " << q + 1;
    }
    EXPECT_EQ(r.suspects.size(), 16u);
}

// Where the print says too little to number the sheet by, the reading order stays: flagged where the
// numbers that did read say otherwise (one block's numbers rubbed out), sure where the blocks are
// sections each numbered from 1 (the numbers tell nothing of their order).
TEST(PrintedNumbering, PartlyReadOrRepeatedNumbersKeepTheReadingOrder) {
    {
        const cv::Mat grey = numbered::drawSheet(
            kSheet, {{{110, 120}, 1, 8}, {{400, 120}, 17, 8}, {{110, 470}, 9, 8}, {{400, 470}, 25, 8}},
            marksUpTo(32), {}, {1});
        const AnswerReading r = readAnswers(grey, 32, numbered::kChoices, EngineOptions{});
        EXPECT_FALSE(r.layout.printedNumbers);
        EXPECT_EQ(r.suspects.size(), 32u) << "the numbering is a guess: every answer is flagged";
    }
    {
        const cv::Mat grey =
            numbered::drawSheet(kSheet, {{{110, 120}, 1, 8}, {{400, 120}, 1, 8}}, marksUpTo(8));
        const AnswerReading r = readAnswers(grey, 16, numbered::kChoices, EngineOptions{});
        EXPECT_FALSE(r.layout.printedNumbers);
        ASSERT_EQ(r.detectedChoices.size(), 16u);
        for (int q = 0; q < 16; ++q) {
            EXPECT_EQ(r.detectedChoices[static_cast<std::size_t>(q)], wanted(q % 8 + 1))
                << "question " << q + 1;
        }
        EXPECT_TRUE(r.suspects.empty());
    }
}
