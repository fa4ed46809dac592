// A whole flat sheet of our own form read: the QR code (or a code already read) names the form, the
// answers and identity grids are read at their printed places under whichever turn the sheet lies,
// and an identity grid whose rings are not seen is still read, with the search's grids registering it.
#include "bubblescope/forms/form_placement.h"
#include "bubblescope/sheet/sheet_identity.h"
#include "drawn_form.h"
#include "forms/form_layout.h"
#include "identity/printed_layout.h"
#include "identity/qr_deblur.h"
#include "qr_test_code.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <tuple>

namespace {

using bubblescope::identity::Turn;
using drawnform::kDeskMargin;

forms::FormLayout layoutOf(int questions) {
    forms::FormDefinition definition;
    definition.templateId = "okuma-" + std::to_string(questions);
    definition.questionCount = questions;
    definition.choiceCount = 5;
    return *forms::computeFormLayout(definition).layout;
}

forms::FormLayout layoutOf(forms::FormFamily family, int choices, const std::vector<int>& sections) {
    forms::FormDefinition definition;
    definition.templateId = "bolumlu";
    definition.family = family;
    definition.choiceCount = choices;
    for (const int n : sections) {
        definition.sections.push_back({"", n});
        definition.questionCount += n;
    }
    return *forms::computeFormLayout(definition).layout;
}

// The drawn page without its desk: the flat sheet as the paper finder cuts it out.
cv::Mat flatPage(const forms::FormLayout& layout, const drawnform::Filling& filling = {}) {
    const cv::Mat desk = drawnform::drawnForm(layout, filling);
    return desk(cv::Rect(kDeskMargin, kDeskMargin, desk.cols - 2 * kDeskMargin, desk.rows - 2 * kDeskMargin))
        .clone();
}

cv::Mat turned(const cv::Mat& page, Turn turn) {
    const auto lying = std::find_if(std::begin(kSheetTurns), std::end(kSheetTurns),
                                    [&](const SheetTurn& t) { return t.turn == turn; });
    return lyingAs(page, *lying);
}

// The drawn form's answers (choice q % 5) and identity, all read and nothing flagged.
void expectDrawnValues(const bubblescope::SheetRead& read, int questions, const std::string& name) {
    EXPECT_TRUE(read.answersRegistered) << name;
    ASSERT_EQ(read.answers.detectedChoices.size(), static_cast<std::size_t>(questions)) << name;
    for (int q = 0; q < questions; ++q) {
        EXPECT_EQ(read.answers.detectedChoices[static_cast<std::size_t>(q)], q % 5)
            << name << " question " << q;
    }
    EXPECT_TRUE(read.answers.suspects.empty()) << name;
    EXPECT_EQ(read.identity.studentNumber, "2024000517") << name;
    EXPECT_EQ(read.identity.studentName, "ŞÜKRÜ ÇİFTÇİ") << name;
    EXPECT_EQ(read.identity.booklet, "D") << name;
    EXPECT_EQ(read.identity.tcKimlikNo, "10000000147") << name;
}

// The grids besides the answer blocks, as the overlay outlines them.
std::vector<bubblescope::BubbleGrid> otherGrids(const bubblescope::AnswerReading& answers) {
    std::vector<bubblescope::BubbleGrid> out;
    for (std::size_t g = 0; g < answers.grids.size(); ++g) {
        const auto& blocks = answers.layout.blocks;
        if (std::find(blocks.begin(), blocks.end(), static_cast<int>(g)) == blocks.end()) {
            out.push_back(answers.grids[g]);
        }
    }
    return out;
}

TEST(SheetOnForm, ReadAtItsPrintedPlacesUnderEveryTurn) {
    const auto layout = layoutOf(60);
    const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
    const cv::Mat page = flatPage(layout);
    const bubblescope::EngineOptions options;
    for (const Turn turn : {Turn::none, Turn::quarter, Turn::half, Turn::threeQuarters}) {
        const std::string name = "turn " + std::to_string(static_cast<int>(turn));
        const auto read = bubblescope::readSheet(turned(page, turn), cv::Mat(), 60, 5, options);
        EXPECT_EQ(read.turn, turn) << name;
        ASSERT_EQ(read.flat.size(), page.size()) << name;
        expectDrawnValues(read, 60, name);
        // Every identity grid is outlined whole at its printed place.
        const auto others = otherGrids(read.answers);
        ASSERT_EQ(others.size(), form.grids.size()) << name;
        for (std::size_t g = 0; g < form.grids.size(); ++g) {
            const auto& printed = form.grids[g];
            EXPECT_EQ(others[g].rows, printed.rows) << name << " grid " << g;
            EXPECT_EQ(others[g].cols, printed.cols) << name << " grid " << g;
            ASSERT_EQ(others[g].centres.size(), printed.centres.size()) << name << " grid " << g;
            for (const std::size_t i : {std::size_t{0}, printed.centres.size() - 1}) {
                const cv::Point2f want(printed.centres[i].x * static_cast<float>(page.cols),
                                       printed.centres[i].y * static_cast<float>(page.rows));
                EXPECT_LT(cv::norm(others[g].centres[i] - want), 2.0)
                    << name << " grid " << g << " bubble " << i;
            }
        }
    }
}

TEST(SheetOnForm, ACodeReadElsewhereTurnsASheetThatShowsNone) {
    // The flat sheet shows no QR code (the paper was cut out without it) but the code was read
    // before: the form's marks and rings say which way up the sheet lies.
    const auto layout = layoutOf(40);
    drawnform::Filling filling;
    filling.qrText = "-";
    const cv::Mat page = flatPage(layout, filling);
    const bubblescope::EngineOptions options;
    for (const Turn turn : {Turn::none, Turn::half}) {
        const std::string name = "turn " + std::to_string(static_cast<int>(turn));
        const auto read =
            bubblescope::readSheet(turned(page, turn), cv::Mat(), 40, 5, options, std::string(layout.qrText));
        EXPECT_EQ(read.turn, turn) << name;
        expectDrawnValues(read, 40, name);
        EXPECT_EQ(read.identity.qrCode, layout.qrText) << name;
        EXPECT_FALSE(read.qrOnFlat) << name;
    }
}

TEST(SheetOnForm, IdentityGridWithoutRingsIsStillRead) {
    // The booklet's rings are gone, as on a 1-bit scan: it cannot be laid on them, and is read where
    // the page registration puts it.
    const auto layout = layoutOf(40);
    drawnform::Filling filling;
    filling.ringlessGrid = [](forms::GridKind kind) { return kind == forms::GridKind::booklet; };
    const cv::Mat page = flatPage(layout, filling);
    const bubblescope::EngineOptions options;
    for (const Turn turn : {Turn::none, Turn::half}) {
        const std::string name = "turn " + std::to_string(static_cast<int>(turn));
        const auto read = bubblescope::readSheet(turned(page, turn), cv::Mat(), 40, 5, options);
        EXPECT_EQ(read.turn, turn) << name;
        expectDrawnValues(read, 40, name);
    }
}

TEST(SheetOnForm, AFormOfSeveralSectionsWhoseCodeIsNotReadIsFoundByItsBlocks) {
    // Each section starts its own answer blocks, so they lie elsewhere, and run shorter, than on the
    // plain form of one section; without the QR code the blocks' lengths are read off the sheet.
    struct Case {
        forms::FormFamily family;
        int choices;
        std::vector<int> sections;
    };
    const std::vector<Case> cases = {
        {forms::FormFamily::kttTiming, 4, {40, 40}},
        {forms::FormFamily::kttFiducial, 5, {40, 20, 40, 20}},
        {forms::FormFamily::sekonicTiming, 5, {25, 25, 25, 25}},
        {forms::FormFamily::kttFiducial, 5, {35, 45}}, // blocks of 18, 17, 23 and 22 rows
        {forms::FormFamily::kttTiming, 5, {60}},       // the plain form itself
    };
    drawnform::Filling filling;
    filling.qrText = "-";
    // Some rows marked twice (they score far above the rest), and on the four-choice form every block's
    // last row left blank (it scores lowest of all).
    filling.marked = [](int q, int c) { return c == q % 5 || (q % 6 == 3 && c == (q + 2) % 4); };
    for (const auto& c : cases) {
        const auto layout = layoutOf(c.family, c.choices, c.sections);
        const int questions = layout.definition.questionCount;
        const auto printed = *bubblescope::identity::printedFormFromQr(layout.qrText);
        const cv::Mat sharp = flatPage(layout, filling);
        // A photo's lens blur and a smear of about 2 mm, as on a hurried phone photo.
        cv::Mat blurred;
        cv::GaussianBlur(sharp, blurred, cv::Size(), 2.0);
        cv::filter2D(blurred, blurred, -1, bubblescope::identity::motionKernel(1.8, 14.0), {-1, -1}, 0,
                     cv::BORDER_REPLICATE);
        for (const auto& [page, turn, how] :
             {std::tuple{sharp, Turn::none, "sharp"}, std::tuple{sharp, Turn::half, "sharp"},
              std::tuple{blurred, Turn::quarter, "blurred"}}) {
            const std::string name = std::string(forms::familyName(c.family)) + " " +
                                     std::to_string(questions) + " " + how + " turn " +
                                     std::to_string(static_cast<int>(turn));
            bubblescope::UprightViews views(turned(page, turn));
            const auto found = bubblescope::plainFormThatRegisters(views, questions, c.choices);
            ASSERT_TRUE(found.has_value()) << name;
            EXPECT_EQ(found->second, turn) << name;
            const auto& form = found->first;
            ASSERT_EQ(form.blocks.size(), printed.blocks.size()) << name;
            for (std::size_t b = 0; b < form.blocks.size(); ++b) {
                EXPECT_EQ(form.blocks[b].firstQuestion, printed.blocks[b].firstQuestion)
                    << name << " block " << b;
                EXPECT_EQ(form.blocks[b].rows, printed.blocks[b].rows) << name << " block " << b;
            }
            ASSERT_EQ(form.questions.size(), printed.questions.size()) << name;
            for (std::size_t q = 0; q < form.questions.size(); ++q) {
                ASSERT_EQ(form.questions[q].centres.size(), printed.questions[q].centres.size()) << name;
                for (std::size_t k = 0; k < form.questions[q].centres.size(); ++k) {
                    EXPECT_LT(cv::norm(form.questions[q].centres[k] - printed.questions[q].centres[k]), 1e-5)
                        << name << " question " << q;
                }
            }
            // An exam of one question fewer is not this form: no block layout holds it.
            bubblescope::UprightViews again(turned(page, turn));
            EXPECT_FALSE(bubblescope::plainFormThatRegisters(again, questions - 1, c.choices)) << name;
        }
    }
}

} // namespace
