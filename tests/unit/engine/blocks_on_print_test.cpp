// A layout-free reading's answer blocks checked against the blocks our form prints, at the places the
// QR code's corners give them: the blocks a part of the page shows, numbered from the first question,
// are told from the page's own first blocks.

#include "bubblescope/forms/forms.h"
#include "bubblescope/run/read_elsewhere.h"
#include "identity/printed_layout.h"

#include <gtest/gtest.h>

using namespace bubblescope;

namespace {

const char* const kFiducial = "VELUMO;v=1;t=tyt-120;f=kttFiducial;q=120;c=5;s=40,20,40,20";
constexpr float kWidth = 1000, kHeight = 1414; // the flat sheet: the page, upright

cv::Point2f onSheet(cv::Point2f page) {
    return {page.x * kWidth, page.y * kHeight};
}

// The printed block `b` as the search finds it: its rows from `firstRow` on, `rows` of them.
BubbleGrid foundBlock(const identity::PrintedForm& form, std::size_t b, int firstRow, int rows) {
    const auto printed = identity::blockCentres(form, form.blocks[b]);
    BubbleGrid grid;
    grid.rows = rows;
    grid.cols = static_cast<int>(printed.front().size());
    for (int r = firstRow; r < firstRow + rows; ++r) {
        for (const cv::Point2f p : printed[static_cast<std::size_t>(r)]) {
            grid.centres.push_back(onSheet(p));
        }
    }
    grid.observed.assign(grid.centres.size(), 1);
    grid.diameter = form.answerDiameter * kWidth;
    return grid;
}

struct Found {
    std::size_t printedBlock;
    int firstRow;
    int rows;
};

struct Case {
    const char* what;
    std::vector<Found> blocks; // in the reading's order
    bool withCode;             // the QR code's corners on the flat sheet known
    bool follows;
};

// For an exam of the form's first 70 questions: its first four blocks of 20 rows.
const Case kCases[] = {
    {"the four blocks at their places", {{0, 0, 20}, {1, 0, 20}, {2, 0, 20}, {3, 0, 20}}, true, true},
    {"the same without the code", {{0, 0, 20}, {1, 0, 20}, {2, 0, 20}, {3, 0, 20}}, false, true},
    {"a part of the page: blocks 3 to 6 taken for 1 to 4", {{2, 0, 20}, {3, 0, 20}, {4, 0, 20}, {5, 0, 20}}, true,
     false},
    {"the fourth block past the edge", {{0, 0, 20}, {1, 0, 20}, {2, 0, 20}}, true, true},
    {"the first block past the edge: blocks 2 to 4 taken for 1 to 3", {{1, 0, 20}, {2, 0, 20}, {3, 0, 20}},
     true, false},
    {"the fourth block past the edge, no code to place them", {{0, 0, 20}, {1, 0, 20}, {2, 0, 20}}, false, false},
    {"the last block cut short at its foot", {{0, 0, 20}, {1, 0, 20}, {2, 0, 20}, {3, 0, 14}}, true, true},
    {"the last block without its first rows", {{0, 0, 20}, {1, 0, 20}, {2, 0, 20}, {3, 6, 14}}, true, false},
    {"a block short of rows before the last", {{0, 0, 20}, {1, 0, 17}, {2, 0, 20}, {3, 0, 20}}, true, false},
    {"nothing found", {}, true, false},
};

TEST(BlocksOnPrint, TheBlocksFoundAreThePrintedOnesOnlyAtTheirPlacesAndInFull) {
    const auto form = identity::printedFormFromQr(kFiducial);
    ASSERT_TRUE(form);
    ASSERT_EQ(form->blocks.size(), 6u);
    std::array<cv::Point2f, 4> qr;
    const auto printed = identity::cornersOf(form->qr);
    for (std::size_t i = 0; i < qr.size(); ++i) {
        qr[i] = onSheet(printed[i]);
    }
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        AnswerReading reading;
        for (const auto& f : c.blocks) {
            reading.layout.blocks.push_back(static_cast<int>(reading.grids.size()));
            reading.grids.push_back(foundBlock(*form, f.printedBlock, f.firstRow, f.rows));
        }
        const identity::QrCorners code = c.withCode ? identity::QrCorners(qr) : std::nullopt;
        EXPECT_EQ(blocksFollowPrint(reading, *form, 70, code), c.follows);
    }
}

// A page placed from the print shows the code at its printed place by its making: a corner square
// mistaken on a steeply tilted photo leaves the code where the form prints it and stretches the rest,
// so the search finds later blocks where the first ones belong. That is no form carrying another's
// code, and nothing read there may pass as sure; on a page found on its own edges it may be one.
TEST(BlocksOnPrint, BlocksOffTheirPrintOnAPagePlacedFromTheCodeAreReadOffItsPrint) {
    const auto form = identity::printedFormFromQr(kFiducial);
    ASSERT_TRUE(form);
    SheetRead sheet;
    sheet.flat = cv::Mat(static_cast<int>(kHeight), static_cast<int>(kWidth), CV_8U, cv::Scalar(255));
    sheet.identity.qrCode = kFiducial;
    std::array<cv::Point2f, 4> qr;
    const auto printed = identity::cornersOf(form->qr);
    for (std::size_t i = 0; i < qr.size(); ++i) {
        qr[i] = onSheet(printed[i]);
    }
    sheet.qrOnFlat = qr;
    // Blocks 3 to 6 taken for 1 to 4, an exam of 70 questions.
    for (std::size_t b = 2; b < 6; ++b) {
        sheet.answers.layout.blocks.push_back(static_cast<int>(sheet.answers.grids.size()));
        sheet.answers.grids.push_back(foundBlock(*form, b, 0, 20));
    }
    sheet.answers.layout.questions.resize(70);
    PaperLocation paper;
    paper.fractions = {cv::Point2f(0.25f, 0.15f), cv::Point2f(0.72f, 0.12f), cv::Point2f(0.69f, 0.53f),
                       cv::Point2f(0.28f, 0.52f)};
    paper.source = CornersSource::automatic;
    const EngineOptions options;
    EXPECT_FALSE(readOffItsPrint(sheet, paper, options)) << "a page found on its edges, its code in place";
    paper.fromPrint = true;
    EXPECT_TRUE(readOffItsPrint(sheet, paper, options)) << "the same page placed from the code";
}

} // namespace
