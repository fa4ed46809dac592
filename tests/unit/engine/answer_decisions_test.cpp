// Questions drawn the way students mark them (full, half and light fills, ticks, erasures, strays),
// sampled like the engine samples a flat sheet, and decided together with ordinary answers so that
// the sheet's own mark scale is learnt from them.

#include "bubblescope/marks/answer_decisions.h"
#include "bubblescope/marks/mark_reading.h"
#include "drawn_sheet.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace bubblescope;

namespace {

constexpr int kChoices = 4;
constexpr int kPitchX = 34, kPitchY = 36;
constexpr float kDiameter = 2 * drawn::kRadius + 2;

// One mark on a bubble, as an ink coverage mask (0..1) the caller darkens the page with.
enum class Stroke { fill, tick, erased, stray };
struct Mark {
    int choice;
    Stroke stroke;
    double coverage; // share of the bubble filled, from its left edge (fill and erased)
    double ink;      // how dark the instrument lays down: 1 black
};

void paint(cv::Mat& grey, cv::Point centre, const Mark& m) {
    cv::Mat mask = cv::Mat::zeros(grey.size(), CV_32F);
    const int r = drawn::kRadius - 1;
    switch (m.stroke) {
    case Stroke::fill:
    case Stroke::erased: {
        cv::circle(mask, centre, r, cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
        // A segment from the left edge covering `coverage` of the disc's area.
        double lo = -1, hi = 1;
        for (int i = 0; i < 30; ++i) {
            const double u = (lo + hi) / 2;
            const double share = (std::acos(-u) + u * std::sqrt(1 - u * u)) / CV_PI;
            (share < m.coverage ? lo : hi) = u;
        }
        const int cut = centre.x + static_cast<int>(std::lround(lo * r));
        if (cut + 1 < mask.cols) {
            mask.colRange(std::max(0, cut + 1), mask.cols).setTo(0);
        }
        if (m.stroke == Stroke::erased) {
            // Rubbed-out graphite smears wider and thinner than the fill it was.
            cv::GaussianBlur(mask, mask, cv::Size(0, 0), 3.0);
        }
        break;
    }
    case Stroke::tick: {
        const std::vector<cv::Point> path = {centre + cv::Point(-9, 0), centre + cv::Point(-2, 7),
                                             centre + cv::Point(11, -12)};
        cv::polylines(mask, path, false, cv::Scalar(1.0), 2, cv::LINE_AA);
        break;
    }
    case Stroke::stray:
        // A short thin line brushing the bubble, as from a hand resting on the sheet.
        cv::line(mask, centre + cv::Point(-14, 6), centre + cv::Point(-4, 9), cv::Scalar(1.0), 1,
                 cv::LINE_AA);
        break;
    }
    cv::Mat page;
    grey.convertTo(page, CV_32F);
    page = page.mul(1.0 - m.ink * mask);
    page.convertTo(grey, CV_8U);
}

struct DrawnCase {
    const char* name;
    std::vector<Mark> marks;
    std::optional<int> choice;
    SuspectKind kind;
    std::vector<int> choices;   // in the suspect; empty when no suspect
    bool kindMayBeNone = false; // a flag is allowed but not required (a faint stray in a blank row)
};

// The decision a case asks for: its choice, and its suspect kind and choices (a case may allow no flag).
template <typename Case>
void expectDecided(const QuestionDecision& d, const Case& c) {
    EXPECT_EQ(d.choice, c.choice);
    if (c.kindMayBeNone && d.suspect == SuspectKind::none) {
        EXPECT_TRUE(d.choices.empty());
    } else {
        EXPECT_EQ(d.suspect, c.kind);
        EXPECT_EQ(d.choices, c.choices);
    }
}

// A small sheet: `ordinary` rows of plain answers (so that the sheet has a mark scale), then the
// case's row. Returns the reading.
AnswerReading readDrawn(const std::vector<Mark>& marks, double pen, int ordinary = 15) {
    const int rows = ordinary + 1;
    cv::Mat grey(rows * kPitchY + 40, kChoices * kPitchX + 60, CV_8UC1, cv::Scalar(232));
    std::vector<std::vector<cv::Point>> centres;
    for (int q = 0; q < rows; ++q) {
        std::vector<cv::Point> row;
        for (int c = 0; c < kChoices; ++c) {
            row.emplace_back(40 + c * kPitchX, 30 + q * kPitchY);
            drawn::drawBubble(grey, row.back(), drawn::kRadius, 0.0);
        }
        if (q < ordinary) {
            paint(grey, row[static_cast<std::size_t>((q * 3) % kChoices)], {0, Stroke::fill, 1.0, pen});
        }
        centres.push_back(std::move(row));
    }
    for (const Mark& m : marks) {
        paint(grey, centres.back()[static_cast<std::size_t>(m.choice)], m);
    }
    const PaperLevel paper(grey, kDiameter);
    std::vector<std::vector<double>> darkness, peaks;
    for (const auto& row : centres) {
        darkness.emplace_back();
        peaks.emplace_back();
        for (const auto& c : row) {
            darkness.back().push_back(bubbleDarkness(grey, paper, c, kDiameter, MarkTuning{}));
            peaks.back().push_back(bubblePeakDarkness(grey, paper, c, kDiameter, MarkTuning{}));
        }
    }
    AnswerReading reading;
    decideAnswers(reading, darkness, peaks, kChoices, false, MarkTuning{});
    return reading;
}

class DrawnQuestion : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(DrawnQuestion, ChoiceAndKind) {
    const DrawnCase& c = GetParam();
    // A soft pencil and a dark pen: the thresholds come from the sheet, so both read the same.
    for (const double pen : {0.55, 0.9}) {
        SCOPED_TRACE(pen);
        std::vector<Mark> marks = c.marks;
        for (Mark& m : marks) {
            m.ink *= pen;
        }
        const AnswerReading reading = readDrawn(marks, pen);
        const QuestionDecision& d = reading.decisions.back();
        EXPECT_EQ(reading.detectedChoices.back(), c.choice);
        expectDecided(d, c);
        // The ordinary rows keep their plain answers, unflagged.
        for (std::size_t q = 0; q + 1 < reading.decisions.size(); ++q) {
            EXPECT_EQ(reading.decisions[q].choice, static_cast<int>((q * 3) % kChoices)) << q;
            EXPECT_EQ(reading.decisions[q].suspect, SuspectKind::none) << q;
        }
    }
}

using S = Stroke;
constexpr auto none = SuspectKind::none, ambiguous = SuspectKind::ambiguous,
               suspect = SuspectKind::faintSecond, doubleMark = SuspectKind::doubleMark;

INSTANTIATE_TEST_SUITE_P(
    Table, DrawnQuestion,
    ::testing::Values(
        DrawnCase{"fullFill", {{2, S::fill, 1.0, 1.0}}, 2, none, {}},
        DrawnCase{"mostlyFilled", {{1, S::fill, 0.8, 1.0}}, 1, none, {}},
        DrawnCase{"blank", {}, std::nullopt, none, {}},
        DrawnCase{"halfFill", {{3, S::fill, 0.45, 1.0}}, 3, ambiguous, {3}},
        DrawnCase{"thirdFill", {{0, S::fill, 0.3, 1.0}}, 0, ambiguous, {0}},
        DrawnCase{"fifthFill", {{1, S::fill, 0.2, 1.0}}, 1, ambiguous, {1}},
        DrawnCase{"lightFullFill", {{2, S::fill, 1.0, 0.3}}, 2, ambiguous, {2}},
        DrawnCase{"tick", {{1, S::tick, 0, 1.0}}, 1, ambiguous, {1}},
        DrawnCase{
            "erasureBesideMark", {{0, S::erased, 1.0, 0.25}, {2, S::fill, 1.0, 1.0}}, 2, suspect, {0, 2}},
        DrawnCase{"partialBesideMark", {{3, S::fill, 0.35, 1.0}, {1, S::fill, 1.0, 1.0}}, 1, suspect, {1, 3}},
        DrawnCase{
            "doubleMark", {{0, S::fill, 1.0, 1.0}, {3, S::fill, 1.0, 1.0}}, std::nullopt, doubleMark, {0, 3}},
        DrawnCase{"twoWeakMarks",
                  {{0, S::fill, 0.3, 1.0}, {2, S::fill, 0.3, 1.0}},
                  std::nullopt,
                  ambiguous,
                  {0, 2}},
        DrawnCase{"twoLightFills",
                  {{1, S::fill, 1.0, 0.3}, {3, S::fill, 1.0, 0.35}},
                  std::nullopt,
                  ambiguous,
                  {1, 3}},
        DrawnCase{"erasedAlone", {{2, S::erased, 1.0, 0.08}}, std::nullopt, ambiguous, {2}, true},
        DrawnCase{"faintStray", {{1, S::stray, 0, 0.4}}, std::nullopt, ambiguous, {1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A lone weak mark is judged by the ink it lays on the paper, not by its level on the sheet's scale:
// a heavy hand's light "maybe" fill reads low on its sheet's scale and a light hand's rubbed-out mark
// reads high on its own, yet only the fill is an answer. Marks here carry their own ink, whatever the
// hand of the ordinary rows.
struct HandCase {
    const char* name;
    double hand; // how dark the ordinary rows' fills are
    std::vector<Mark> marks;
    std::optional<int> choice;
    SuspectKind kind;
    std::vector<int> choices;
    bool kindMayBeNone = false;
};

void PrintTo(const HandCase& c, std::ostream* os) {
    *os << c.name;
}

class LoneMarkInk : public ::testing::TestWithParam<HandCase> {};

TEST_P(LoneMarkInk, ChoiceAndKind) {
    const HandCase& c = GetParam();
    const AnswerReading reading = readDrawn(c.marks, c.hand);
    const QuestionDecision& d = reading.decisions.back();
    expectDecided(d, c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoneMarkInk,
    ::testing::Values(
        HandCase{"lightFillHeavyHand", 0.95, {{2, S::fill, 1.0, 0.15}}, 2, ambiguous, {2}},
        HandCase{"lightFillLightHand", 0.4, {{2, S::fill, 1.0, 0.15}}, 2, ambiguous, {2}},
        HandCase{"lightHalfFillHeavyHand", 0.95, {{1, S::fill, 0.5, 0.3}}, 1, ambiguous, {1}},
        HandCase{"tickLightHand", 0.25, {{1, S::tick, 0, 0.15}}, 1, ambiguous, {1}},
        HandCase{"erasureLightHand", 0.25, {{1, S::erased, 1.0, 0.06}}, std::nullopt, ambiguous, {1}, true},
        HandCase{"erasureHeavyHand", 0.95, {{1, S::erased, 1.0, 0.06}}, std::nullopt, ambiguous, {1}, true},
        HandCase{"erasureBesideMarkLightHand",
                 0.35,
                 {{0, S::erased, 1.0, 0.09}, {3, S::fill, 1.0, 0.35}},
                 3,
                 suspect,
                 {0, 3}},
        HandCase{"twoLightFillsHeavyHand",
                 0.95,
                 {{0, S::fill, 1.0, 0.15}, {2, S::fill, 1.0, 0.16}},
                 std::nullopt,
                 ambiguous,
                 {0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// On a form whose printed letters put uneven ink into the bubbles' quarters, a quarter as dark as
// that scatter chooses no answer (it is only flagged); on a clean form the same quarter is the answer.
// A real half fill reads on both.
TEST(DecideAnswers, PeakScatterOfTheFormRaisesNoMarks) {
    constexpr double empty = 0.05, mark = 0.6, letterPeak = 0.2;
    const auto sheet = [&](double scatter, double lastDarkness, double lastPeak) {
        std::vector<std::vector<double>> darkness, peaks;
        for (int q = 0; q < 30; ++q) {
            darkness.emplace_back(5, empty);
            peaks.emplace_back();
            for (int c = 0; c < 5; ++c) {
                peaks.back().push_back(letterPeak + scatter * ((q * 7 + c * 3) % 10) / 10.0);
            }
            darkness.back()[static_cast<std::size_t>(q % 5)] = mark;
            peaks.back()[static_cast<std::size_t>(q % 5)] = mark;
        }
        // The question under test: blank but for choice 3.
        darkness.emplace_back(5, empty);
        peaks.emplace_back(5, letterPeak);
        darkness.back()[3] = lastDarkness;
        peaks.back()[3] = lastPeak;
        AnswerReading reading;
        decideAnswers(reading, darkness, peaks, 5, false, MarkTuning{});
        for (std::size_t q = 0; q + 1 < reading.decisions.size(); ++q) {
            EXPECT_EQ(reading.decisions[q].choice, static_cast<int>(q % 5));
            EXPECT_EQ(reading.decisions[q].suspect, SuspectKind::none) << q;
        }
        return reading.decisions.back();
    };
    const double quarterOnly = letterPeak + 0.18; // a quarter darker by a third of a mark
    const QuestionDecision clean = sheet(0.0, empty + 0.01, quarterOnly);
    EXPECT_EQ(clean.choice, 3);
    EXPECT_EQ(clean.suspect, SuspectKind::ambiguous);
    const QuestionDecision noisy = sheet(0.08, empty + 0.01, quarterOnly);
    EXPECT_EQ(noisy.choice, std::nullopt);
    EXPECT_EQ(noisy.suspect, SuspectKind::ambiguous); // no answer chosen, but still a look's worth
    const QuestionDecision halfFill = sheet(0.08, empty + 0.15, mark);
    EXPECT_EQ(halfFill.choice, 3);
    EXPECT_EQ(halfFill.suspect, SuspectKind::ambiguous);
}

// A sheet given as darkness values (share of the paper's brightness): each choice's printed letter
// reads `letters[c]`, spread by up to `scatter` from question to question, and each of `questions`
// rows carries one mark of `mark`; `last` (darkness per choice) is appended as the question under test.
struct DarknessSheet {
    std::vector<double> letters;
    double scatter = 0;
    double mark = 0.5;
    int questions = 40;
};

QuestionDecision decideLast(const DarknessSheet& sheet, const std::vector<double>& last) {
    const std::size_t n = sheet.letters.size();
    std::vector<std::vector<double>> darkness;
    for (int q = 0; q < sheet.questions; ++q) {
        darkness.emplace_back();
        for (std::size_t c = 0; c < n; ++c) {
            const double wobble = ((q * 7 + static_cast<int>(c) * 3) % 10) / 9.0 - 0.5;
            darkness.back().push_back(sheet.letters[c] + sheet.scatter * wobble);
        }
        darkness.back()[static_cast<std::size_t>(q) % n] = sheet.mark;
    }
    darkness.push_back(last);
    AnswerReading reading;
    decideAnswers(reading, darkness, darkness, static_cast<int>(n), false, MarkTuning{});
    for (std::size_t q = 0; q + 1 < reading.decisions.size(); ++q) {
        EXPECT_EQ(reading.decisions[q].choice, static_cast<int>(q % n)) << q;
        EXPECT_EQ(reading.decisions[q].suspect, SuspectKind::none) << q;
    }
    for (const auto& d : reading.decisions) {
        for (double level : d.levels) {
            EXPECT_GE(level, 0.0);
            EXPECT_LE(level, 1.0);
        }
    }
    return reading.decisions.back();
}

// One choice's letter prints thinner than the others and reads lighter than the sheet's typical
// empty bubble. Its bubbles are judged against that letter, not against the typical empty bubble:
// a rubbed-out mark in that column beside the answer still shows, and so does a light fill alone.
// The same column with only its letter stays plain.
TEST(DecideAnswers, ALighterLetterKeepsItsOwnBaseline) {
    const DarknessSheet sheet{{0.07, 0.07, 0.03, 0.07, 0.07}};
    struct Case {
        const char* name;
        std::vector<double> last;
        std::optional<int> choice;
        SuspectKind kind;
        std::vector<int> choices;
    };
    const std::vector<Case> cases{
        {"erasureBesideMark", {0.5, 0.07, 0.065, 0.07, 0.07}, 0, SuspectKind::faintSecond, {0, 2}},
        {"lightFillAlone", {0.07, 0.07, 0.12, 0.07, 0.07}, 2, SuspectKind::ambiguous, {2}},
        {"letterOnly", {0.5, 0.07, 0.03, 0.07, 0.07}, 0, SuspectKind::none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuestionDecision d = decideLast(sheet, c.last);
        EXPECT_EQ(d.choice, c.choice);
        EXPECT_EQ(d.suspect, c.kind);
        EXPECT_EQ(d.choices, c.choices);
    }
}

// A row that reads darker as a whole (a shadow band across a photo) lifts every bubble of it alike.
// A bubble there as grey as a light fill on the open sheet, but only an erasure's grey above the rest
// of its row, is no answer (it may be flagged); a light fill in the same row is the answer, flagged.
TEST(DecideAnswers, LoneMarkInkIsCountedAboveItsRow) {
    const DarknessSheet sheet{{0.06, 0.06, 0.06, 0.06}};
    const double band = 0.012;
    const QuestionDecision erasure = decideLast(sheet, {0.06 + band, 0.06 + band, 0.06 + 0.072, 0.06 + band});
    EXPECT_EQ(erasure.choice, std::nullopt);
    const QuestionDecision lightFill =
        decideLast(sheet, {0.06 + band, 0.06 + band, 0.06 + band + 0.09, 0.06 + band});
    EXPECT_EQ(lightFill.choice, 2);
    EXPECT_EQ(lightFill.suspect, SuspectKind::ambiguous);
    EXPECT_EQ(lightFill.choices, (std::vector<int>{2}));
}

// A sheet whose letters scatter (a blurred photo) needs a faint mark to stand above that scatter. In a
// row lighter than the sheet's typical one the other bubbles read below their letters, and an erasure
// beside the answer stands out of its row by more than it reads above its letter: flagged. Where the
// row's other bubbles differ among themselves as much, the same erasure raises no flag.
TEST(DecideAnswers, ErasureStandsOutOfALighterRow) {
    const DarknessSheet sheet{{0.06, 0.06, 0.06, 0.06, 0.06}, 0.02};
    const QuestionDecision lighterRow = decideLast(sheet, {0.5, 0.085, 0.048, 0.048, 0.049});
    EXPECT_EQ(lighterRow.choice, 0);
    EXPECT_EQ(lighterRow.suspect, SuspectKind::faintSecond);
    EXPECT_EQ(lighterRow.choices, (std::vector<int>{0, 1}));
    const QuestionDecision unevenRow = decideLast(sheet, {0.5, 0.085, 0.04, 0.048, 0.07});
    EXPECT_EQ(unevenRow.choice, 0);
    EXPECT_EQ(unevenRow.suspect, SuspectKind::none);
}

// On a noisy sheet an empty bubble reads as high as the sheet's scatter of itself. Beside a plain
// light fill it does not cancel the fill, which is the answer (flagged); two light fills still give
// no answer.
TEST(DecideAnswers, NoisyEmptyBubbleDoesNotCancelALoneMark) {
    const DarknessSheet sheet{{0.06, 0.06, 0.06, 0.06, 0.06}, 0.06};
    const QuestionDecision lone = decideLast(sheet, {0.06, 0.21, 0.11, 0.06, 0.06});
    EXPECT_EQ(lone.choice, 1);
    EXPECT_EQ(lone.suspect, SuspectKind::ambiguous);
    EXPECT_EQ(lone.choices, (std::vector<int>{1}));
    const QuestionDecision two = decideLast(sheet, {0.06, 0.21, 0.19, 0.06, 0.06});
    EXPECT_EQ(two.choice, std::nullopt);
    EXPECT_EQ(two.suspect, SuspectKind::ambiguous);
    EXPECT_EQ(two.choices, (std::vector<int>{1, 2}));
}

} // namespace

// A reading whose places cannot be trusted has every question flagged, each keeping what it read: a
// clear answer is flagged with its choice for a look, a double stays a double, a blank stays blank.
TEST(DecideAnswers, FlaggingEveryAnswerKeepsWhatEachOneRead) {
    std::vector<std::vector<double>> darkness;
    for (int q = 0; q < 30; ++q) {
        darkness.push_back({0.05, 0.05, 0.05, 0.05});
        darkness.back()[static_cast<std::size_t>(q % 4)] = 0.6;
    }
    darkness.push_back({0.6, 0.05, 0.6, 0.05});   // a double
    darkness.push_back({0.05, 0.05, 0.05, 0.05}); // blank
    AnswerReading reading;
    decideAnswers(reading, darkness, darkness, 4, false, MarkTuning{});
    ASSERT_EQ(reading.decisions.size(), darkness.size());
    ASSERT_EQ(reading.decisions[30].suspect, SuspectKind::doubleMark);
    const auto detected = reading.detectedChoices;
    flagEveryAnswer(reading);
    EXPECT_EQ(reading.detectedChoices, detected);
    ASSERT_EQ(reading.suspects.size(), darkness.size());
    for (std::size_t q = 0; q < reading.suspects.size(); ++q) {
        EXPECT_EQ(reading.suspects[q].questionIndex, static_cast<int>(q));
        EXPECT_EQ(reading.suspects[q].kind, reading.decisions[q].suspect);
    }
    EXPECT_EQ(reading.suspects[0].kind, SuspectKind::ambiguous);
    EXPECT_EQ(reading.suspects[5].choices, std::vector<int>{1});
    EXPECT_EQ(reading.suspects[30].kind, SuspectKind::doubleMark);
    EXPECT_EQ(reading.suspects[30].choices, (std::vector<int>{0, 2}));
    EXPECT_FALSE(reading.detectedChoices[31]);
    EXPECT_TRUE(reading.suspects[31].choices.empty());
}
