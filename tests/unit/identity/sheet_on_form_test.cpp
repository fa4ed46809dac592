// A whole flat sheet of our own form read: the QR code (or a code already read) names the form, the
// answers and identity grids are read at their printed places under whichever turn the sheet lies,
// and an identity grid whose rings are not seen is still read, with the search's grids registering it.
#include "bubblescope/sheet_identity.h"
#include "drawn_form.h"
#include "form_layout.h"
#include "identity/printed_layout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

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

// The drawn page without its desk: the flat sheet as the paper finder cuts it out.
cv::Mat flatPage(const forms::FormLayout& layout, const drawnform::Filling& filling = {}) {
    const cv::Mat desk = drawnform::drawnForm(layout, filling);
    return desk(cv::Rect(kDeskMargin, kDeskMargin, desk.cols - 2 * kDeskMargin, desk.rows - 2 * kDeskMargin))
        .clone();
}

cv::Mat turned(const cv::Mat& page, Turn turn) {
    cv::Mat out;
    switch (turn) {
    case Turn::none:
        return page;
    case Turn::quarter:
        cv::rotate(page, out, cv::ROTATE_90_CLOCKWISE);
        break;
    case Turn::half:
        cv::rotate(page, out, cv::ROTATE_180);
        break;
    case Turn::threeQuarters:
        cv::rotate(page, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    }
    return out;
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

} // namespace
