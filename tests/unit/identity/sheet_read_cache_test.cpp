// A run's readings share one cache of the work done on its flat sheets and decoded image: every
// reading made through it must be the reading made without it, whatever it is asked for and in
// whatever order, and the QR code looked at ahead of a reading must be the one that reading finds.
#include "bubblescope/sheet/sheet_identity.h"
#include "drawn_form.h"
#include "forms/form_layout.h"
#include "qr_test_code.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <string>
#include <tuple>
#include <vector>

namespace {

using bubblescope::identity::Turn;
using drawnform::kDeskMargin;

forms::FormLayout layoutOf(int questions) {
    forms::FormDefinition definition;
    definition.templateId = "onbellek-" + std::to_string(questions);
    definition.questionCount = questions;
    definition.choiceCount = 5;
    return *forms::computeFormLayout(definition).layout;
}

struct Drawn {
    cv::Mat desk; // the decoded image: the page on its desk
    cv::Mat flat; // the page as the paper finder cuts it out
};

Drawn drawn(const forms::FormLayout& layout, const drawnform::Filling& filling) {
    Drawn out;
    out.desk = drawnform::drawnForm(layout, filling);
    out.flat = out.desk(cv::Rect(kDeskMargin, kDeskMargin, out.desk.cols - 2 * kDeskMargin,
                                 out.desk.rows - 2 * kDeskMargin))
                   .clone();
    return out;
}

std::vector<std::tuple<int, int, std::vector<int>, std::vector<double>>>
suspectsOf(const bubblescope::AnswerReading& answers) {
    std::vector<std::tuple<int, int, std::vector<int>, std::vector<double>>> out;
    for (const auto& s : answers.suspects) {
        out.emplace_back(s.questionIndex, static_cast<int>(s.kind), s.choices, s.levels);
    }
    return out;
}

// What a reading says, as far as the rest of the run looks at it.
auto summary(const bubblescope::SheetRead& r) {
    return std::tuple{r.turn,
                      r.answersRegistered,
                      r.answers.detectedChoices,
                      suspectsOf(r.answers),
                      r.identity.qrCode,
                      r.identity.studentNumber,
                      r.identity.booklet,
                      r.qrOnFlat.has_value(),
                      r.qrOnSource.has_value(),
                      r.flat.size()};
}

struct Call {
    const char* name;
    bool source;  // the decoded image is given (a photo's reading)
    bool knownQr; // the code's text was read before
    bool farther; // the last try, blocks looked for farther off
};

// Asked in this order, later calls meet what earlier ones left in the cache: a reading that must not
// come back for another call (no code known, then the code known; the near reach, then the farther).
const std::vector<Call> kCalls = {
    {"scan", false, false, false},       {"photo", true, false, false},
    {"code known", false, true, false},  {"photo, code known", true, true, false},
    {"farther", false, false, true},     {"photo, farther", true, false, true},
    {"photo again", true, false, false}, {"scan again", false, false, false},
};

TEST(SheetReadCache, EveryReadingIsTheOneMadeWithoutIt) {
    const auto layout = layoutOf(40);
    drawnform::Filling withoutCode;
    withoutCode.qrText = "-";
    const struct {
        const char* name;
        Drawn page;
        int questions;
    } pages[] = {
        {"with its code", drawn(layout, {}), 40},
        // No code on the sheet: the known text alone names the form, and the photo's plain-form guess
        // runs.
        {"without a code", drawn(layout, withoutCode), 40},
        // Read for another exam: nothing registers, near or farther.
        {"for another exam", drawn(layout, withoutCode), 35},
    };
    const bubblescope::EngineOptions options;
    bubblescope::EngineOptions farther = options;
    farther.placeBlocksFarther = true;
    for (const auto& page : pages) {
        bubblescope::SheetReadCache cache(page.questions, 5);
        for (const Call& call : kCalls) {
            SCOPED_TRACE(testing::Message() << page.name << ", " << call.name);
            const cv::Mat source = call.source ? page.page.desk : cv::Mat();
            const auto known = call.knownQr ? std::optional<std::string>(layout.qrText) : std::nullopt;
            const auto& opts = call.farther ? farther : options;
            const auto fresh = bubblescope::readSheet(page.page.flat, source, page.questions, 5, opts, known);
            const auto cached =
                bubblescope::readSheet(page.page.flat, source, page.questions, 5, opts, known, &cache);
            EXPECT_EQ(summary(cached), summary(fresh));
        }
    }
    // A cache filled for one exam is not used for a reading of another: the same page read for 40
    // questions, then for 35 through that cache, reads as it does on its own.
    const Drawn page = drawn(layout, withoutCode);
    bubblescope::SheetReadCache cache(40, 5);
    const auto known = std::optional<std::string>(layout.qrText);
    bubblescope::readSheet(page.flat, cv::Mat(), 40, 5, options, known, &cache);
    EXPECT_EQ(summary(bubblescope::readSheet(page.flat, cv::Mat(), 35, 5, options, known, &cache)),
              summary(bubblescope::readSheet(page.flat, cv::Mat(), 35, 5, options, known)));
}

// The code looked at ahead of a reading, under every turn of the sheet: its text, its corners where
// the reading puts them on the upright flat sheet, and that sheet's size (a quarter turn swaps it).
TEST(SheetReadCache, TheCodeLookedAtFirstIsTheOneTheReadingFinds) {
    const auto layout = layoutOf(40);
    const Drawn page = drawn(layout, {});
    const bubblescope::EngineOptions options;
    for (const auto& t : kSheetTurns) {
        SCOPED_TRACE(testing::Message() << "turn " << static_cast<int>(t.turn));
        const cv::Mat lying = lyingAs(page.flat, t);
        bubblescope::SheetReadCache cache(40, 5);
        const auto qr = bubblescope::qrOnFlatSheet(lying, false, cache);
        ASSERT_TRUE(qr.has_value());
        const auto read = bubblescope::readSheet(lying, cv::Mat(), 40, 5, options, std::nullopt, &cache);
        EXPECT_EQ(qr->text, layout.qrText);
        EXPECT_EQ(qr->flatSize, page.flat.size());
        EXPECT_EQ(qr->flatSize, read.flat.size());
        ASSERT_TRUE(read.qrOnFlat.has_value());
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(qr->corners[i], (*read.qrOnFlat)[i]) << "corner " << i;
        }
    }
    // A sheet without a code shows none ahead of its reading either.
    drawnform::Filling withoutCode;
    withoutCode.qrText = "-";
    bubblescope::SheetReadCache cache(40, 5);
    EXPECT_FALSE(bubblescope::qrOnFlatSheet(drawn(layout, withoutCode).flat, false, cache).has_value());
}

} // namespace
