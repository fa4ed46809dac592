// Grids told apart by what their cells print: answer cells printed as letters alone (no ring, or one
// too faint to see) with question numbers in line with the choices and a caption above each block,
// and a digit grid of as many columns as the answers beside a block.

#include "bubblescope/grids/grids.h"
#include "bubblescope/sheet/sheet_reader.h"
#include "drawn_sheet.h"

#include <algorithm>
#include <set>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <string>

using namespace bubblescope;

namespace {

constexpr int kPitchX = 44, kPitchY = 32;

struct LetterBlock {
    cv::Point origin; // centre of its first cell
    int firstQuestion = 1;
    int rows = 4;
    std::string caption;
};

void putCentred(cv::Mat& grey, const std::string& text, cv::Point centre, double scale) {
    int base = 0;
    const cv::Size size = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 2, &base);
    cv::putText(grey, text, centre + cv::Point(-size.width / 2, size.height / 2), cv::FONT_HERSHEY_SIMPLEX,
                scale, cv::Scalar(70), 2, cv::LINE_AA);
}

// Each block: its caption, then rows of "n." and the letters A-D at the same pitch; `marks[q]` is the
// filled choice of question q + 1 (-1 blank), drawn as a dark square over the letter.
cv::Mat letterSheet(const std::vector<LetterBlock>& blocks, const std::vector<int>& marks) {
    cv::Mat grey(1100, 800, CV_8UC1, cv::Scalar(235));
    for (const LetterBlock& b : blocks) {
        putCentred(grey, b.caption, b.origin + cv::Point(kPitchX, -kPitchY - 12), 0.7);
        for (int r = 0; r < b.rows; ++r) {
            const int q = b.firstQuestion + r;
            const cv::Point row = b.origin + cv::Point(0, r * kPitchY);
            putCentred(grey, std::to_string(q) + ".", row - cv::Point(kPitchX, 0), 0.5);
            for (int c = 0; c < 4; ++c) {
                const cv::Point at = row + cv::Point(c * kPitchX, 0);
                if (marks[static_cast<std::size_t>(q - 1)] == c) {
                    cv::rectangle(grey, at - cv::Point(10, 10), at + cv::Point(10, 10), cv::Scalar(40), cv::FILLED);
                } else {
                    putCentred(grey, std::string(1, static_cast<char>('A' + c)), at, 0.5);
                }
            }
        }
    }
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
    return grey;
}

// Questions 1-5 and 6-10 side by side, 16-20 on their right, and 11-15 centred below 6-10: the form
// numbers down its columns of blocks.
std::vector<LetterBlock> raggedForm() {
    return {{{140, 300}, 1, 5, "Birinci Bolum"},
            {{390, 300}, 6, 5, "Ikinci Bolum"},
            {{390, 560}, 11, 5, "Ucuncu Bolum"},
            {{640, 300}, 16, 5, "Son Bolum"}};
}

std::vector<int> marksFor(int questions) {
    std::vector<int> m;
    for (int q = 0; q < questions; ++q) {
        m.push_back(q % 5 == 4 ? -1 : (q * 3) % 4);
    }
    return m;
}

} // namespace

// Every letter and every fill of the blocks is a cell, and all cells are of one size: a fill larger
// than its letter's cell would not line up with the row.
TEST(LetterCells, EveryLetterAndFillIsACellOfOneSize) {
    const cv::Mat grey = letterSheet(raggedForm(), marksFor(20));
    const std::vector<Bubble> cells = findGlyphCandidates(grey, CandidateTuning{}, 20000);
    std::vector<float> sizes;
    for (const LetterBlock& block : raggedForm()) {
        for (int r = 0; r < block.rows; ++r) {
            for (int c = 0; c < 4; ++c) {
                const cv::Point2f at(static_cast<float>(block.origin.x + c * kPitchX),
                                     static_cast<float>(block.origin.y + r * kPitchY));
                const auto hit = std::find_if(cells.begin(), cells.end(),
                                              [&](const Bubble& b) { return cv::norm(b.centre - at) < 4; });
                ASSERT_NE(hit, cells.end()) << "question " << block.firstQuestion + r << " choice " << c;
                sizes.push_back(hit->diameter());
            }
        }
    }
    const auto [small, large] = std::minmax_element(sizes.begin(), sizes.end());
    EXPECT_LE(*large, 1.1f * *small);
}

TEST(LetterCells, ReadInTheirNumberingAndFlagged) {
    const std::vector<int> marks = marksFor(20);
    const AnswerReading r = readAnswers(letterSheet(raggedForm(), marks), 20, 4, EngineOptions{});
    ASSERT_EQ(r.detectedChoices.size(), 20u);
    for (int q = 0; q < 20; ++q) {
        const int want = marks[static_cast<std::size_t>(q)];
        EXPECT_EQ(r.detectedChoices[static_cast<std::size_t>(q)],
                  want < 0 ? std::nullopt : std::optional<int>(want))
            << "question " << q + 1;
    }
    // No printed bubble was seen, and the numbering down the columns is a guess: all are flagged.
    EXPECT_EQ(r.suspects.size(), 20u);
    // The captions' and numbers' letters in line make grids too; none is left for the identity fields.
    EXPECT_EQ(r.grids.size(), r.layout.blocks.size());
}

TEST(LetterCells, NumberColumnAtTheChoicesPitchIsCut) {
    const std::vector<int> marks = marksFor(6);
    const cv::Mat grey = letterSheet({{{200, 300}, 1, 6, "Bolum"}}, marks);
    // The numbers' cells, seen as cells too, make a grid one column wider than the choices.
    std::vector<Bubble> cells;
    for (int r = 0; r < 6; ++r) {
        for (int c = -1; c < 4; ++c) {
            cells.push_back({cv::Point2f(200.0f + static_cast<float>(c * kPitchX), 300.0f + static_cast<float>(r * kPitchY)),
                             22, 22});
        }
    }
    const std::vector<BubbleGrid> grids = groupIntoGrids(cells, GridTuning{});
    ASSERT_EQ(grids.size(), 1u);
    ASSERT_EQ(grids[0].cols, 5);
    EXPECT_EQ(choiceColumnsStart(grids[0], 4), std::nullopt); // nothing stands apart
    EXPECT_EQ(choiceColumnsByGlyphs(grey, grids[0], 4), std::optional<int>(1));
    const std::vector<BubbleGrid> cut = withChoiceColumns(grey, grids, 4);
    EXPECT_EQ(cut[0].cols, 4);
    EXPECT_FLOAT_EQ(cut[0].at(0, 0).x, 200.0f);
}

namespace {

// Rings with a glyph printed in each; `marked` cells filled.
void ringWithGlyph(cv::Mat& grey, cv::Point centre, const std::string& glyph, bool marked) {
    cv::circle(grey, centre, 11, cv::Scalar(60), 2, cv::LINE_AA);
    if (marked) {
        cv::circle(grey, centre, 10, cv::Scalar(40), cv::FILLED, cv::LINE_AA);
    } else {
        putCentred(grey, glyph, centre, 0.4);
    }
}

} // namespace

// A student-number grid of four digit columns left of a block of ten 4-choice questions: read in
// reading order it would be questions 1-10. Its rows print one digit across, its columns ten.
TEST(PrintedCells, DigitGridBesideABlockIsNoAnswers) {
    cv::Mat grey(877, 620, CV_8UC1, cv::Scalar(235));
    const std::vector<int> number{4, 0, 7, 2};
    std::vector<int> marks;
    for (int q = 0; q < 10; ++q) {
        marks.push_back((q * 3 + 1) % 4);
    }
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 4; ++c) {
            ringWithGlyph(grey, {90 + c * 34, 150 + r * 36}, std::to_string(r), number[static_cast<std::size_t>(c)] == r);
            ringWithGlyph(grey, {360 + c * 34, 150 + r * 36}, std::string(1, static_cast<char>('A' + c)),
                          marks[static_cast<std::size_t>(r)] == c);
        }
    }
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
    const AnswerReading r = readAnswers(grey, 10, 4, EngineOptions{});
    ASSERT_EQ(r.layout.blocks.size(), 1u);
    EXPECT_GT(r.grids[static_cast<std::size_t>(r.layout.blocks[0])].bounds().x, 300);
    for (int q = 0; q < 10; ++q) {
        EXPECT_EQ(r.detectedChoices[static_cast<std::size_t>(q)], std::optional<int>(marks[static_cast<std::size_t>(q)]))
            << "question " << q + 1;
    }
}

// A marking example ("correct and wrong ways to mark": two rows of demonstration fills) printed above
// two blocks of ten with the blocks' own bubbles: read in reading order it would be questions 1-2 and
// every later question would shift by two.
TEST(PrintedCells, AShortBlockBeforeTheAnswersIsNoQuestions) {
    drawn::Fills fills(22, std::vector<double>(4, 0.0));
    fills[0] = {1.0, 0, 0, 0}; // the example: a proper mark ...
    fills[1] = {0, 0.5, 1.0, 0.4}; // ... and the wrong ways
    for (int q = 0; q < 20; ++q) {
        fills[static_cast<std::size_t>(q + 2)][static_cast<std::size_t>((q * 3 + 2) % 4)] = 1.0;
    }
    const drawn::Sheet s = drawn::drawSheet(
        {620, 877}, {{{250, 110}, 2, 4, 34, 38}, {{110, 260}, 10, 4, 34, 38}, {{380, 260}, 10, 4, 34, 38}},
        fills);
    const AnswerReading r = readAnswers(s.grey, 20, 4, EngineOptions{});
    ASSERT_EQ(r.detectedChoices.size(), 20u);
    std::set<int> flagged;
    for (const auto& suspect : r.suspects) {
        flagged.insert(suspect.questionIndex);
    }
    for (int q = 0; q < 20; ++q) {
        const std::optional<int> want = (q * 3 + 2) % 4;
        // Right, or flagged for a look: never wrong without a flag.
        EXPECT_TRUE(r.detectedChoices[static_cast<std::size_t>(q)] == want || flagged.count(q) == 1)
            << "question " << q + 1;
    }
    EXPECT_EQ(r.layout.blocks.size(), 2u);
}

// A form of two blocks of ten for a ten-question exam: marked in the first block it reads as it
// stands; marked in the second too (the form numbers otherwise, the used questions lie elsewhere),
// every answer is flagged rather than taken from the wrong block.
TEST(PrintedCells, MarksOnRowsNoQuestionTookFlagTheSheet) {
    for (const bool secondMarked : {false, true}) {
        drawn::Fills fills(20, std::vector<double>(4, 0.0));
        for (int q = 0; q < 10; ++q) {
            fills[static_cast<std::size_t>(q)][static_cast<std::size_t>(q % 4)] = 1.0;
            if (secondMarked) {
                fills[static_cast<std::size_t>(q + 10)][static_cast<std::size_t>((q + 1) % 4)] = 1.0;
            }
        }
        const drawn::Sheet s = drawn::drawSheet(
            {620, 877}, {{{110, 120}, 10, 4, 34, 38}, {{380, 120}, 10, 4, 34, 38}}, fills);
        const AnswerReading r = readAnswers(s.grey, 10, 4, EngineOptions{});
        ASSERT_EQ(r.detectedChoices.size(), 10u);
        EXPECT_EQ(r.detectedChoices[3], std::optional<int>(3)) << secondMarked;
        EXPECT_EQ(r.suspects.size(), secondMarked ? 10u : 0u) << secondMarked;
    }
}

namespace {

// Ten rows at the answers' pitch: five cells A-E printed as `extraAsRing` says in the first column
// (a ring with its letter, like the others, or a bare question number), rings A-D beside it; marks
// on `marks[r]` (a column of the row, -1 none).
cv::Mat rowsWithFirstColumn(bool extraAsRing, const std::vector<int>& marks) {
    cv::Mat grey(877, 620, CV_8UC1, cv::Scalar(235));
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 5; ++c) {
            const cv::Point at{150 + c * 34, 150 + r * 36};
            const bool marked = marks[static_cast<std::size_t>(r)] == c;
            if (c == 0 && !extraAsRing) {
                putCentred(grey, std::to_string(r + 1), at, 0.45);
            } else {
                ringWithGlyph(grey, at, std::string(1, static_cast<char>('A' + c)), marked);
            }
            if (c == 0 && !marked) {
                // Marks rubbed out, each leaving its own smudge over the letter.
                cv::ellipse(grey, at + cv::Point(r % 3 - 1, r % 2), cv::Size(4 + r % 4, 3 + (r + 1) % 3), 30.0 * r, 0,
                            360, cv::Scalar(150), cv::FILLED, cv::LINE_AA);
            }
        }
    }
    cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
    return grey;
}

} // namespace

// Rows of five cells read for a four-choice exam. A first column of bare numbers at the choices'
// pitch is cut off and the four rings are the choices; a first column of rings like the others is
// one more choice: the rows are no block of the exam's, whatever the letters of a column score
// (here the A column's letters are half hidden by marks rubbed out).
TEST(PrintedCells, OnlyCellsPrintedUnlikeTheChoicesAreCut) {
    std::vector<int> marks;
    for (int r = 0; r < 10; ++r) {
        marks.push_back(r < 3 ? 0 : 1 + r % 4);
    }
    std::vector<Bubble> cells;
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 5; ++c) {
            cells.push_back({cv::Point2f(150.0f + static_cast<float>(c * 34), 150.0f + static_cast<float>(r * 36)), 22, 22});
        }
    }
    const std::vector<BubbleGrid> grids = groupIntoGrids(cells, GridTuning{});
    ASSERT_EQ(grids.size(), 1u);
    ASSERT_EQ(grids[0].cols, 5);
    for (const bool extraAsRing : {false, true}) {
        SCOPED_TRACE(extraAsRing ? "a ring like the others" : "bare numbers");
        std::vector<int> shownMarks = marks;
        if (!extraAsRing) {
            std::replace(shownMarks.begin(), shownMarks.end(), 0, 1);
        }
        const cv::Mat grey = rowsWithFirstColumn(extraAsRing, shownMarks);
        const std::optional<int> want = extraAsRing ? std::nullopt : std::optional<int>(1);
        EXPECT_EQ(choiceColumnsByGlyphs(grey, grids[0], 4), want);
        const AnswerReading r = readAnswers(grey, 10, 4, EngineOptions{});
        ASSERT_EQ(r.detectedChoices.size(), 10u);
        for (int q = 0; q < 10; ++q) {
            const auto got = r.detectedChoices[static_cast<std::size_t>(q)];
            if (extraAsRing) {
                EXPECT_EQ(r.layout.questions[static_cast<std::size_t>(q)].grid, -1) << "question " << q + 1;
            } else {
                EXPECT_EQ(got, std::optional<int>(shownMarks[static_cast<std::size_t>(q)] - 1)) << "question " << q + 1;
            }
        }
    }
}
