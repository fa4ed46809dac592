#include "bubblescope/paper/flatten.h"
#include "bubblescope/output/overlay.h"
#include "bubblescope/paper/paper_location.h"
#include "bubblescope/sheet/sheet_reader.h"
#include "drawn_sheet.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace bubblescope;

namespace {

// Twenty questions in two blocks, marked: clear answers, a blank, a double, a clear mark beside an
// erased one, and a lone faint one.
drawn::Fills fills() {
    drawn::Fills f(20, std::vector<double>(4, 0.0));
    for (int q = 0; q < 20; ++q) {
        f[static_cast<std::size_t>(q)][static_cast<std::size_t>(q % 4)] = 1.0;
    }
    f[2] = {0, 0, 0, 0};       // blank
    f[5] = {1.0, 0, 1.0, 0};   // double
    f[11] = {0.35, 0, 0, 1.0}; // erased A beside a clear D
    f[16] = {0, 0, 0, 0};
    return f;
}

drawn::Sheet sheet() {
    return drawn::drawSheet({620, 877}, {{{110, 120}, 10, 4, 34, 38}, {{380, 120}, 10, 4, 34, 38}}, fills());
}

void expectTheMarks(const AnswerReading& r) {
    ASSERT_EQ(r.detectedChoices.size(), 20u);
    for (int q = 0; q < 20; ++q) {
        std::optional<int> want = q % 4;
        if (q == 2 || q == 5 || q == 16) {
            want = std::nullopt;
        }
        EXPECT_EQ(r.detectedChoices[static_cast<std::size_t>(q)], want) << "question " << q + 1;
    }
    ASSERT_EQ(r.suspects.size(), 2u);
    EXPECT_EQ(r.suspects[0].questionIndex, 5);
    EXPECT_EQ(r.suspects[0].kind, SuspectKind::doubleMark);
    EXPECT_EQ(r.suspects[0].choices, (std::vector<int>{0, 2}));
    EXPECT_EQ(r.suspects[0].levels.size(), 4u);
    EXPECT_EQ(r.suspects[1].questionIndex, 11);
    EXPECT_EQ(r.suspects[1].kind, SuspectKind::faintSecond);
    EXPECT_EQ(r.suspects[1].choices, (std::vector<int>{0, 3}));
    ASSERT_EQ(r.sections.size(), 2u);
    EXPECT_EQ(r.sections[1].questionCount, 10);
    EXPECT_EQ(r.sections[1].choices.front(), std::optional<int>(10 % 4));
}

} // namespace

TEST(ReadAnswers, FlatDrawnSheet) {
    expectTheMarks(readAnswers(sheet().grey, 20, 4, EngineOptions{}));
}

// The same sheet photographed at an angle with perspective on a dark desk: found, flattened, read alike.
TEST(ReadAnswers, PhotographedWithPerspective) {
    const auto s = sheet();
    const Quad placed{cv::Point2f(180, 90), cv::Point2f(800, 150), cv::Point2f(760, 1100),
                      cv::Point2f(120, 1010)};
    const cv::Mat photo = drawn::placeOnBackground(s.grey, {950, 1200}, placed, 70);
    const EngineOptions o;
    const PaperLocation paper = locatePaper(photo, std::nullopt, o);
    EXPECT_EQ(paper.source, CornersSource::automatic);
    const FlatSheet flat = flattenSheet(photo, paper.pixels, o.flat);
    // The flat image keeps the sheet's own proportions (about 1 : 1.41 here), not the frame's.
    EXPECT_NEAR(static_cast<double>(flat.image.rows) / flat.image.cols, 877.0 / 620.0, 0.08);
    expectTheMarks(readAnswers(flat.image, 20, 4, o));
}

TEST(ReadAnswers, MissingQuestionsAreBlankAndFlagged) {
    const AnswerReading r = readAnswers(sheet().grey, 24, 4, EngineOptions{});
    ASSERT_EQ(r.detectedChoices.size(), 24u);
    int flaggedMissing = 0;
    for (const auto& s : r.suspects) {
        if (s.questionIndex >= 20) {
            EXPECT_EQ(s.kind, SuspectKind::ambiguous);
            EXPECT_FALSE(r.detectedChoices[static_cast<std::size_t>(s.questionIndex)].has_value());
            ++flaggedMissing;
        }
    }
    EXPECT_EQ(flaggedMissing, 4);
    // A few questions short: the rows found are read as usual (only the double and the erasure flagged).
    EXPECT_EQ(r.suspects.size(), 6u);
    EXPECT_EQ(r.sections.back().questionCount, 14); // the last block plus the four not found
}

// With most questions not found, the rows found are a piece of something: they keep their reading,
// but every one is flagged.
TEST(ReadAnswers, MostQuestionsMissingFlagsTheFoundOnesToo) {
    const AnswerReading r = readAnswers(sheet().grey, 50, 4, EngineOptions{});
    ASSERT_EQ(r.detectedChoices.size(), 50u);
    EXPECT_EQ(r.suspects.size(), 50u);
    EXPECT_EQ(r.detectedChoices[0], std::optional<int>(0));
    EXPECT_EQ(r.detectedChoices[19], std::optional<int>(19 % 4));
}

TEST(ReadAnswers, NoAnswerGridAtAll) {
    const cv::Mat blank(800, 600, CV_8UC1, cv::Scalar(230));
    const AnswerReading r = readAnswers(blank, 3, 5, EngineOptions{});
    EXPECT_EQ(r.detectedChoices, (std::vector<std::optional<int>>(3)));
    EXPECT_EQ(r.suspects.size(), 3u);
    ASSERT_EQ(r.sections.size(), 1u);
    EXPECT_EQ(r.sections[0].questionCount, 3);
}

TEST(DrawOverlay, CirclesTheAnswersInColour) {
    const auto s = sheet();
    const AnswerReading r = readAnswers(s.grey, 20, 4, EngineOptions{});
    const cv::Mat overlay = drawOverlay(s.grey, r);
    ASSERT_EQ(overlay.type(), CV_8UC3);
    ASSERT_EQ(overlay.size(), s.grey.size());
    // The chosen bubble of question 1 (A) is ringed in green just outside its printed ring.
    const cv::Point c = s.centres[0][0];
    bool green = false;
    for (int dx = 11; dx <= 16 && !green; ++dx) {
        const cv::Vec3b p = overlay.at<cv::Vec3b>(c.y, c.x + dx);
        green = p[1] > 140 && p[0] < 110 && p[2] < 110;
    }
    EXPECT_TRUE(green);
}

// Heavy marks overflowing their rings on a tightly printed block: each one touches the rings beside,
// above and below it, and those in the first column touch the block's frame, so no mark is a component of
// its own. Every answer is still read, and nothing is flagged.
TEST(ReadAnswers, MarksTouchingTheirNeighboursAndTheFrame) {
    drawn::Fills none(12, std::vector<double>(5, 0.0));
    constexpr int kPitch = 24;
    drawn::Sheet s = drawn::drawSheet({900, 1270}, {{{200, 200}, 12, 5, kPitch, kPitch}}, none);
    cv::rectangle(s.grey, cv::Point(200 - 13, 200 - 14),
                  cv::Point(200 + 4 * kPitch + 14, 200 + 11 * kPitch + 14), cv::Scalar(40), 2);
    for (int q = 0; q < 12; ++q) {
        const int choice = (q * 2) % 5; // neighbouring rows never mark the same column
        cv::circle(s.grey, s.centres[static_cast<std::size_t>(q)][static_cast<std::size_t>(choice)],
                   drawn::kRadius + 2, cv::Scalar(35), cv::FILLED, cv::LINE_AA);
    }
    const AnswerReading r = readAnswers(s.grey, 12, 5, EngineOptions{});
    ASSERT_EQ(r.detectedChoices.size(), 12u);
    for (int q = 0; q < 12; ++q) {
        EXPECT_EQ(r.detectedChoices[static_cast<std::size_t>(q)], (q * 2) % 5) << "question " << q + 1;
    }
    EXPECT_TRUE(r.suspects.empty());
}

// A portrait form whose flat image lies across was turned a quarter in the photo: its rows read
// sideways, so whatever is found is kept but every answer is flagged.
TEST(ReadAnswers, ASheetLyingAcrossFlagsEveryAnswer) {
    cv::Mat across;
    cv::rotate(sheet().grey, across, cv::ROTATE_90_CLOCKWISE);
    const AnswerReading r = readAnswers(across, 20, 4, EngineOptions{});
    ASSERT_EQ(r.detectedChoices.size(), 20u);
    EXPECT_EQ(r.suspects.size(), 20u);
}

// A sheet read upside down (turned the wrong way after a poorly found paper): its digit grid lies below
// the answers, so the rows are numbered from the wrong end and every answer is flagged. Upright, the same
// sheet is read without doubt.
TEST(ReadAnswers, ASheetUpsideDownFlagsEveryAnswer) {
    drawn::Sheet s = drawn::drawSheet({620, 877}, {{{110, 480}, 10, 4, 34, 36}}, fills());
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            drawn::drawBubble(s.grey, {110 + 30 * c, 90 + 34 * r}, drawn::kRadius, r == c ? 1.0 : 0.0);
        }
    }
    EXPECT_EQ(readAnswers(s.grey, 10, 4, EngineOptions{}).suspects.size(), 1u); // the double only
    cv::Mat turned;
    cv::rotate(s.grey, turned, cv::ROTATE_180);
    const AnswerReading r = readAnswers(turned, 10, 4, EngineOptions{});
    ASSERT_EQ(r.detectedChoices.size(), 10u);
    EXPECT_EQ(r.suspects.size(), 10u);
}

// Rings printed so light (a photocopy) that the first search sees no grid at all: the second search,
// for fainter ink, finds both blocks and reads every mark, unflagged. Without that search the sheet
// reads nothing. Asked for twice the questions, the same blocks may be half a sheet found (numbered
// from the wrong question): the second reading is not taken and every answer stays flagged.
TEST(ReadAnswers, FaintRingsAreFoundBySearchingAgain) {
    for (const int ringLevel : {222, 224}) {
        SCOPED_TRACE(ringLevel);
        cv::Mat grey(880, 620, CV_8UC1, cv::Scalar(235));
        std::vector<std::optional<int>> want;
        for (int block = 0; block < 2; ++block) {
            for (int row = 0; row < 10; ++row) {
                const int marked = (row + 3 * block) % 4;
                want.emplace_back(marked);
                for (int c = 0; c < 4; ++c) {
                    const cv::Point centre(110 + 270 * block + 34 * c, 120 + 38 * row);
                    cv::circle(grey, centre, 10, cv::Scalar(ringLevel), 1, cv::LINE_AA);
                    if (c == marked) {
                        cv::circle(grey, centre, 9, cv::Scalar(50), cv::FILLED, cv::LINE_AA);
                    }
                }
            }
        }
        cv::GaussianBlur(grey, grey, cv::Size(0, 0), 0.8);

        const AnswerReading r = readAnswers(grey, 20, 4, EngineOptions{});
        EXPECT_EQ(r.layout.blocks.size(), 2u);
        EXPECT_EQ(r.detectedChoices, want);
        EXPECT_TRUE(r.suspects.empty());

        EngineOptions once;
        once.candidates.faintThresholdOffset = once.candidates.thresholdOffset;
        once.candidates.faintThresholdWindowFraction = once.candidates.thresholdWindowFraction;
        EXPECT_TRUE(readAnswers(grey, 20, 4, once).layout.blocks.empty());

        EXPECT_EQ(readAnswers(grey, 40, 4, EngineOptions{}).suspects.size(), 40u);
    }
}
