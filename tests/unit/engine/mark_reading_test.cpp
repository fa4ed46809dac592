#include "bubblescope/marks/answer_decisions.h"
#include "bubblescope/marks/mark_reading.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace bubblescope;

TEST(MarkScale, LearnsTheSheetsOwnClusters) {
    // Faint pencil on a grey copy: empties around 0.18 (ring letters), marks around 0.45.
    std::vector<double> d(40, 0.18);
    d[3] = 0.2;
    d[7] = 0.16;
    for (int i : {0, 9, 14, 22, 31}) {
        d[static_cast<std::size_t>(i)] = 0.45 + 0.01 * (i % 3);
    }
    const MarkScale s = learnMarkScale(d, MarkTuning{});
    EXPECT_TRUE(s.hasMarks);
    EXPECT_NEAR(s.empty, 0.18, 0.01);
    EXPECT_NEAR(s.filled, 0.46, 0.02);
    EXPECT_GT(s.level(0.45), 0.9);
    EXPECT_LT(s.level(0.2), 0.1);
}

TEST(MarkScale, BlankSheetHasNoMarks) {
    std::vector<double> d;
    for (int i = 0; i < 50; ++i) {
        d.push_back(0.15 + 0.002 * (i % 7));
    }
    const MarkScale s = learnMarkScale(d, MarkTuning{});
    EXPECT_FALSE(s.hasMarks);
    for (double v : d) {
        EXPECT_LT(s.level(v), MarkTuning{}.partialLevel);
    }
    EXPECT_FALSE(learnMarkScale({}, MarkTuning{}).hasMarks);
}

struct DecisionCase {
    const char* name;
    std::vector<double> levels;
    std::optional<int> choice;
    SuspectKind kind;
    std::vector<int> choices;
};

class Decide : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(Decide, Question) {
    const auto& c = GetParam();
    const QuestionDecision d = decideQuestion(c.levels, MarkTuning{});
    EXPECT_EQ(d.choice, c.choice);
    EXPECT_EQ(d.suspect, c.kind);
    EXPECT_EQ(d.choices, c.choices);
    EXPECT_EQ(d.levels, c.levels);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Decide,
    ::testing::Values(
        DecisionCase{"clear", {0.0, 0.95, 0.03, 0.0}, 1, SuspectKind::none, {}},
        DecisionCase{"justClear", {0.0, 0.6, 0.03, 0.0}, 1, SuspectKind::ambiguous, {1}},
        // A partial fill over the centre disc reads a little above the clear level; a full fill more.
        DecisionCase{"partialOverTheCentre", {0.0, 0.03, 0.65, 0.0}, 2, SuspectKind::ambiguous, {2}},
        DecisionCase{"lightFullFill", {0.0, 0.03, 0.74, 0.0}, 2, SuspectKind::none, {}},
        // What is left of a mark rubbed out beside the answer can be barely darker than the letters.
        DecisionCase{"nearlyGoneErasure", {0.05, 0.95, 0.0, 0.0}, 1, SuspectKind::faintSecond, {0, 1}},
        DecisionCase{"blank", {0.03, 0.0, 0.05, 0.01}, std::nullopt, SuspectKind::none, {}},
        DecisionCase{"greyRow", {0.1, 0.0, 0.2, 0.05}, std::nullopt, SuspectKind::ambiguous, {2}},
        DecisionCase{"double", {0.9, 0.1, 1.0, 0.0}, std::nullopt, SuspectKind::doubleMark, {0, 2}},
        DecisionCase{"erasedBeside", {0.4, 0.0, 0.0, 1.0}, 3, SuspectKind::faintSecond, {0, 3}},
        DecisionCase{"faintAlone", {0.0, 0.5, 0.0, 0.0}, 1, SuspectKind::ambiguous, {1}},
        DecisionCase{"weakAlone", {0.0, 0.2, 0.0, 0.02}, 1, SuspectKind::ambiguous, {1}},
        DecisionCase{"weakNotAlone", {0.0, 0.3, 0.0, 0.1}, std::nullopt, SuspectKind::ambiguous, {1}},
        DecisionCase{"twoWeak", {0.2, 0.0, 0.22, 0.0}, std::nullopt, SuspectKind::ambiguous, {0, 2}},
        DecisionCase{"twoFaint", {0.45, 0.5, 0.0, 0.0}, std::nullopt, SuspectKind::ambiguous, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Darkness is relative to the paper around the bubble, so a shadow across the sheet does not read as ink.
TEST(BubbleDarkness, UnderAShadowEqualsInTheLight) {
    cv::Mat grey(200, 400, CV_8UC1);
    for (int x = 0; x < 400; ++x) {
        grey.col(x).setTo(cv::Scalar(230 - x * 120 / 400)); // light falls off to the right
    }
    const auto ring = [&](cv::Point c) { cv::circle(grey, c, 10, cv::Scalar(0), 2); };
    ring({60, 100});
    ring({340, 100});
    const PaperLevel paper(grey, 22);
    const double lit = bubbleDarkness(grey, paper, {60, 100}, 22, MarkTuning{});
    const double shaded = bubbleDarkness(grey, paper, {340, 100}, 22, MarkTuning{});
    EXPECT_LT(lit, 0.08);
    EXPECT_LT(shaded, 0.08);
    cv::circle(grey, {340, 100}, 9, cv::Scalar(30), cv::FILLED);
    EXPECT_GT(bubbleDarkness(grey, paper, {340, 100}, 22, MarkTuning{}), 0.5);
}

// A hard shadow edge (a phone or a hand over the sheet): the bubbles just inside the shadow are
// measured against the shadowed paper around them, not the lit paper across the edge.
TEST(BubbleDarkness, BesideAHardShadowEdge) {
    cv::Mat grey(200, 400, CV_8UC1, cv::Scalar(230));
    grey.colRange(200, 400).setTo(cv::Scalar(120));
    const auto ring = [&](cv::Point c) { cv::circle(grey, c, 10, cv::Scalar(0), 2); };
    for (int x : {170, 230, 260}) {
        ring({x, 100});
    }
    const PaperLevel paper(grey, 22);
    for (int x : {170, 230, 260}) {
        SCOPED_TRACE(x);
        EXPECT_LT(bubbleDarkness(grey, paper, cv::Point2f(static_cast<float>(x), 100), 22, MarkTuning{}),
                  0.08);
    }
    cv::circle(grey, {230, 100}, 9, cv::Scalar(20), cv::FILLED);
    EXPECT_GT(bubbleDarkness(grey, paper, {230, 100}, 22, MarkTuning{}), 0.5);
}

// An erasure beside a clear mark stays below the partial level but stands out of its row once each
// choice's own letter darkness is taken off; a letter that always reads a little dark does not.
TEST(Decide, FaintSecondBesideAClearMark) {
    const MarkTuning t;
    const std::vector<double> baselines{0.0, 0.12, 0.0, 0.01};
    const QuestionDecision erased = decideQuestion({0.16, 0.12, 1.0, 0.01}, t, baselines);
    EXPECT_EQ(erased.choice, 2);
    EXPECT_EQ(erased.suspect, SuspectKind::faintSecond);
    EXPECT_EQ(erased.choices, (std::vector<int>{0, 2}));
    const QuestionDecision letter = decideQuestion({0.02, 0.14, 1.0, 0.01}, t, baselines);
    EXPECT_EQ(letter.choice, 2);
    EXPECT_EQ(letter.suspect, SuspectKind::none);
}

// A pencil trace too light to be a fill, alone in its row: left blank but flagged, so that a wrong
// blank is never silent. The same row with only the letters' own darkness stays an honest blank.
TEST(Decide, FaintLoneFillInAnEmptyRow) {
    const MarkTuning t;
    const std::vector<double> baselines{0.0, 0.03, 0.0, 0.01};
    const QuestionDecision faint = decideQuestion({0.0, 0.02, 0.0, 0.11}, t, baselines);
    EXPECT_EQ(faint.choice, std::nullopt);
    EXPECT_EQ(faint.suspect, SuspectKind::ambiguous);
    EXPECT_EQ(faint.choices, (std::vector<int>{3}));
    const QuestionDecision letters = decideQuestion({0.0, 0.04, 0.01, 0.02}, t, baselines);
    EXPECT_EQ(letters.suspect, SuspectKind::none);
    EXPECT_TRUE(letters.choices.empty());
    // A lighter trace is flagged on a clean form; on a form whose unmarked bubbles scatter this much it
    // is within the letters' noise. However uneven a photo's light, a plain trace is still flagged.
    const QuestionDecision plainForm = decideQuestion({0.0, 0.02, 0.0, 0.09}, t, baselines);
    EXPECT_EQ(plainForm.suspect, SuspectKind::ambiguous);
    const QuestionDecision unevenLight = decideQuestion({0.0, 0.02, 0.0, 0.13}, t, baselines, {}, {}, 0, 0.3);
    EXPECT_EQ(unevenLight.suspect, SuspectKind::ambiguous);
    const QuestionDecision noisyForm = decideQuestion({0.0, 0.02, 0.0, 0.09}, t, baselines, {}, {}, 0, 0.05);
    EXPECT_EQ(noisyForm.suspect, SuspectKind::none);
    // Evenly grey rows (a smudged copy) do not single one bubble out.
    const QuestionDecision grey = decideQuestion({0.08, 0.1, 0.09, 0.11}, t, baselines);
    EXPECT_EQ(grey.suspect, SuspectKind::none);
}

// A stroke over the edge of a bubble: the centre disc stays nearly white, its darkest quarter does not.
TEST(BubbleDarkness, PeakSeesAMarkOnTheBubblesEdge) {
    cv::Mat grey(100, 200, CV_8UC1, cv::Scalar(230));
    const cv::Point empty(50, 50), edged(150, 50);
    for (const cv::Point c : {empty, edged}) {
        cv::circle(grey, c, 11, cv::Scalar(40), 2, cv::LINE_AA);
    }
    cv::ellipse(grey, edged + cv::Point(9, 0), cv::Size(3, 7), 0, 0, 360, cv::Scalar(50), cv::FILLED);
    const PaperLevel paper(grey, 24);
    const MarkTuning t;
    const auto mean = [&](cv::Point c) { return bubbleDarkness(grey, paper, c, 24, t); };
    const auto peak = [&](cv::Point c) { return bubblePeakDarkness(grey, paper, c, 24, t); };
    // The printed ring reaches into the outer quarters of both; only the stroke tells them apart.
    EXPECT_LT(mean(edged) - mean(empty), 0.06);
    EXPECT_GT(peak(edged) - peak(empty), 0.1);
}

// The darkest quarter sees what the centre disc misses: a half fill on one side of an otherwise blank
// row is the likely answer (flagged), the same beside a clear mark is flagged beside it, and a row of
// letters that read alike in their quarters stays plain.
TEST(Decide, DarkestQuarterCountsAsInk) {
    const MarkTuning t;
    const std::vector<double> none(4, 0.0), peakBaselines(4, 0.1);
    const QuestionDecision half =
        decideQuestion({0.0, 0.0, 0.1, 0.0}, t, none, {0.1, 0.12, 0.45, 0.1}, peakBaselines);
    EXPECT_EQ(half.choice, 2);
    EXPECT_EQ(half.suspect, SuspectKind::ambiguous);
    EXPECT_EQ(half.choices, (std::vector<int>{2}));

    const QuestionDecision beside =
        decideQuestion({1.0, 0.0, 0.0, 0.0}, t, none, {1.0, 0.1, 0.1, 0.5}, peakBaselines);
    EXPECT_EQ(beside.choice, 0);
    EXPECT_EQ(beside.suspect, SuspectKind::faintSecond);
    EXPECT_EQ(beside.choices, (std::vector<int>{0, 3}));

    const QuestionDecision even = decideQuestion(none, t, none, {0.12, 0.14, 0.11, 0.13}, peakBaselines);
    EXPECT_EQ(even.suspect, SuspectKind::none);
    EXPECT_EQ(even.choice, std::nullopt);

    // A shadowed photo: the row's quarters all read dark, the half fill's most. The sheet's scatter
    // keeps it from being the answer, not from being flagged.
    const std::vector<double> noisyRow{0.69, 0.24, 0.26, 0.37, 0.32},
        rowBaselines{0.25, 0.28, 0.11, 0.17, 0.17};
    const QuestionDecision shadowed =
        decideQuestion({0.05, 0.03, 0.0, 0.11, 0.09}, t, {}, noisyRow, rowBaselines, 0.36);
    EXPECT_EQ(shadowed.choice, std::nullopt);
    EXPECT_EQ(shadowed.suspect, SuspectKind::ambiguous);
    EXPECT_EQ(shadowed.choices, (std::vector<int>{0}));

    const QuestionDecision doubled =
        decideQuestion({1.0, 1.0, 0.0, 0.0}, t, none, {1.0, 1.0, 0.6, 0.1}, peakBaselines);
    EXPECT_EQ(doubled.suspect, SuspectKind::doubleMark);
    EXPECT_EQ(doubled.choices, (std::vector<int>{0, 1}));
}

// On a faint hand's sheet one level step is little ink. An even grey at a fifth of a mark is what a
// rubbed-out fill leaves there: no answer, but flagged. A tick at the same centre level has a shape,
// a quarter plainly darker than its centre, and stays the answer; so does the even grey on a sheet
// whose level step is more ink, where it is a light "maybe" fill.
TEST(Decide, LoneMarkByItsInkAndShape) {
    const MarkTuning t;
    const std::vector<double> none(5, 0.0), centres{0.0, 0.0, 0.22, 0.0, 0.0};
    const double noisyQuarters = 0.17, faintHand = 0.29, heavyHand = 0.6;
    const QuestionDecision smear =
        decideQuestion(centres, t, none, {0.0, 0.0, 0.2, 0.0, 0.0}, none, noisyQuarters, 0, faintHand);
    EXPECT_EQ(smear.choice, std::nullopt);
    EXPECT_EQ(smear.suspect, SuspectKind::ambiguous);
    EXPECT_EQ(smear.choices, (std::vector<int>{2}));
    const QuestionDecision tick =
        decideQuestion(centres, t, none, {0.0, 0.0, 0.31, 0.0, 0.0}, none, noisyQuarters, 0, faintHand);
    EXPECT_EQ(tick.choice, 2);
    EXPECT_EQ(tick.suspect, SuspectKind::ambiguous);
    const QuestionDecision lightFill = decideQuestion({0.0, 0.0, 0.15, 0.0, 0.0}, t, none,
                                                      {0.0, 0.0, 0.14, 0.0, 0.0}, none, 0, 0, heavyHand);
    EXPECT_EQ(lightFill.choice, 2);
    EXPECT_EQ(lightFill.suspect, SuspectKind::ambiguous);
    // Without the sheet's scale, the level alone decides as before.
    EXPECT_EQ(decideQuestion({0.0, 0.0, 0.15, 0.0, 0.0}, t).choice, std::nullopt);
}

// A row lighter than the sheet's typical row (at the edge of a shadow): every quarter reads below its
// letter's baseline, and a thin tick in one bubble stays under the sheet's levels. It is still plainly
// darker than the same quarters of its own row, so it is flagged; the same row without it stays plain.
TEST(Decide, TickInALighterRowIsFlagged) {
    const MarkTuning t;
    const std::vector<double> centres{0.027, 0.0, 0.0, 0.0}, baselines{0.0, 0.05, 0.0, 0.05},
        peakBaselines{0.10, 0.15, 0.09, 0.18};
    const QuestionDecision tick =
        decideQuestion(centres, t, baselines, {0.22, 0.0, 0.0, 0.02}, peakBaselines, 0.07);
    EXPECT_EQ(tick.suspect, SuspectKind::ambiguous);
    EXPECT_EQ(tick.choices, (std::vector<int>{0}));

    const QuestionDecision plain =
        decideQuestion(centres, t, baselines, {0.09, 0.0, 0.0, 0.02}, peakBaselines, 0.07);
    EXPECT_EQ(plain.suspect, SuspectKind::none);
    EXPECT_EQ(plain.choice, std::nullopt);

    // Beside a clear mark the same tick is a second mark to look at.
    const QuestionDecision beside =
        decideQuestion({0.027, 0.0, 0.95, 0.0}, t, baselines, {0.22, 0.0, 1.0, 0.02}, peakBaselines, 0.07);
    EXPECT_EQ(beside.choice, 2);
    EXPECT_EQ(beside.suspect, SuspectKind::faintSecond);
    EXPECT_EQ(beside.choices, (std::vector<int>{0, 2}));
}

// Whole-sheet decisions: a choice that reads dark in most questions is no printed letter, so the
// questions read blank on that sheet are flagged instead of passing as blank.
struct SheetCase {
    const char* name;
    std::vector<std::vector<double>> darkness;
    std::vector<std::optional<int>> answers;
    std::vector<std::pair<int, std::vector<int>>> ambiguous; // question, choices
};

class DecideSheet : public ::testing::TestWithParam<SheetCase> {};

TEST_P(DecideSheet, FlagsBlanksBesideAMarkedColumn) {
    const auto& c = GetParam();
    AnswerReading reading;
    decideAnswers(reading, c.darkness, {}, 4, false, MarkTuning{});
    EXPECT_EQ(reading.detectedChoices, c.answers);
    std::vector<std::pair<int, std::vector<int>>> flagged;
    for (const auto& s : reading.suspects) {
        EXPECT_EQ(s.kind, SuspectKind::ambiguous);
        flagged.emplace_back(s.questionIndex, s.choices);
    }
    EXPECT_EQ(flagged, c.ambiguous);
}

constexpr double E = 0.05, M = 0.6; // an empty bubble and a mark, in darkness

INSTANTIATE_TEST_SUITE_P(
    Table, DecideSheet,
    ::testing::Values(
        SheetCase{"spreadAnswersBlankStays",
                  {{M, E, E, E}, {E, M, E, E}, {E, E, M, E}, {E, E, E, M}, {M, E, E, E}, {E, E, E, E}},
                  {0, 1, 2, 3, 0, std::nullopt},
                  {}},
        SheetCase{"markedColumnFlagsBlanks",
                  {{M, E, E, E}, {M, E, E, E}, {M, E, E, E}, {M, E, E, E}, {E, E, 0.08, E}, {E, E, E, E}},
                  {0, 0, 0, 0, std::nullopt, std::nullopt},
                  {{4, {2}}, {5, {0}}}},
        // The letter's own darkness is learnt from the bubbles that are not marks: a tick in the choice
        // that answers most questions still reads as that choice.
        SheetCase{"tickInTheUsualChoice",
                  {{M, E, E, E},
                   {M, E, E, E},
                   {M, E, E, E},
                   {M, E, E, E},
                   {M, E, E, E},
                   {E, M, E, E},
                   {0.2, E, E, E}},
                  {0, 0, 0, 0, 0, 1, 0},
                  {{6, {0}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The sheet's shared levels are the very levels a reading would build on its own, one per filter
// window: bubble sizes that round to the same window share one, another size gets its own.
TEST(PaperLevels, SharedLevelsEqualTheirOwnBuild) {
    cv::Mat grey(240, 360, CV_8UC1);
    for (int y = 0; y < grey.rows; ++y) {
        for (int x = 0; x < grey.cols; ++x) {
            grey.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(200 + (x * 7 + y * 3) % 40 - x / 12);
        }
    }
    cv::circle(grey, {90, 120}, 30, cv::Scalar(60), cv::FILLED); // a shadow about the size of the window
    for (int x = 40; x < 340; x += 30) {
        cv::circle(grey, {x, 60}, 9, cv::Scalar(20), 2);
    }
    PaperLevels levels(grey);
    for (const float diameter : {22.0f, 23.0f, 40.0f, 6.0f}) {
        SCOPED_TRACE(diameter);
        const PaperLevel own(grey, diameter);
        const PaperLevel& shared = levels.forDiameter(diameter);
        for (int y = 0; y < grey.rows; y += 5) {
            for (int x = 0; x < grey.cols; x += 5) {
                const cv::Point2f p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                ASSERT_EQ(shared.at(p), own.at(p)) << x << "," << y;
            }
        }
    }
    // 22 and 23 pixels round to one window, 40 to a wider one that reads the shadow's middle brighter.
    EXPECT_EQ(&levels.forDiameter(22), &levels.forDiameter(23));
    EXPECT_NE(&levels.forDiameter(22), &levels.forDiameter(40));
    EXPECT_GT(levels.forDiameter(40).at({90, 120}), levels.forDiameter(6).at({90, 120}));
}
