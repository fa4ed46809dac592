#include "grid_fixture.h"
#include "identity/grid_classification.h"

#include <gtest/gtest.h>

namespace {

using namespace bubblescope::identity;
using identity_test::blankGrid;

// Boxes of our A4 form at 10 px per mm.
const cv::Size kSheet(2100, 2970);
const cv::Rect2f kName(130, 270, 900, 1240);
const cv::Rect2f kNumber(1120, 270, 450, 430);
const cv::Rect2f kTc(1120, 810, 495, 430);
const cv::Rect2f kBooklet(1660, 345, 275, 70);
const cv::Rect2f kAnswers(300, 1550, 300, 1270);

std::vector<GridRole> classify(const std::vector<GridReading>& grids, std::vector<cv::Rect2f> answers = {},
                               std::vector<LayoutHint> hints = {}) {
    return classifyGrids({&grids, kSheet, std::move(answers), std::move(hints)});
}

TEST(IdentityClassification, OurFormByShape) {
    const std::vector<GridReading> grids = {
        blankGrid(30, 5, kAnswers), // an answer block
        blankGrid(10, 11, kTc),     blankGrid(1, 5, kBooklet),
        blankGrid(29, 20, kName),   blankGrid(10, 10, kNumber),
    };
    const std::vector<GridRole> expected = {
        {3, IdentityKind::studentName, Alphabet::turkish},
        {4, IdentityKind::studentNumber, Alphabet::digits},
        {2, IdentityKind::booklet, Alphabet::booklet},
        {1, IdentityKind::tcKimlikNo, Alphabet::digits},
    };
    EXPECT_EQ(classify(grids, {kAnswers}), expected);
}

TEST(IdentityClassification, ShapesThatAreNotIdentity) {
    const cv::Rect2f below(300, 2850, 300, 60);
    const std::vector<GridReading> grids = {
        blankGrid(10, 5, kAnswers),               // a 10-question block, not a 5-digit number
        blankGrid(1, 5, below),                   // an answer row broken off its block
        blankGrid(29, 2, {1700, 500, 90, 1240}),  // a class-section column
        blankGrid(9, 10, {1120, 1300, 450, 380}), // nine rows: not a digit column
        blankGrid(10, 2, {1700, 1300, 90, 430}),  // two digits: too short for a number
    };
    EXPECT_TRUE(classify(grids, {kAnswers}).empty());
}

TEST(IdentityClassification, SeveralDigitAndLetterGrids) {
    const std::vector<GridReading> grids = {
        blankGrid(10, 6, {1120, 900, 270, 430}),   // a second number lower down: left alone
        blankGrid(26, 12, {130, 1000, 540, 1000}), // surname, Latin, below the first name
        blankGrid(10, 8, kNumber), blankGrid(26, 12, {130, 270, 540, 1000}), // first name
    };
    const std::vector<GridRole> expected = {
        {3, IdentityKind::studentName, Alphabet::latin},
        {2, IdentityKind::studentNumber, Alphabet::digits},
        {1, IdentityKind::studentName, Alphabet::latin},
    };
    EXPECT_EQ(classify(grids), expected);
}

TEST(IdentityClassification, TheStudentNumberIsTheMarkedDigitGrid) {
    // A course-code grid left blank before the student number in reading order.
    const cv::Rect2f course(850, 270, 450, 430), student(1420, 270, 450, 430);
    std::vector<identity_test::Column> digits(10);
    digits[0].clear = {4};
    const std::vector<GridReading> grids = {identity_test::gridOf(10, digits, student),
                                            blankGrid(10, 10, course)};
    EXPECT_EQ(classify(grids), (std::vector<GridRole>{{0, IdentityKind::studentNumber, Alphabet::digits}}));
    // Both blank: the first in reading order, as before.
    const std::vector<GridReading> blank = {blankGrid(10, 10, student), blankGrid(10, 10, course)};
    EXPECT_EQ(classify(blank), (std::vector<GridRole>{{1, IdentityKind::studentNumber, Alphabet::digits}}));
}

TEST(IdentityClassification, TheBookletAmongWriteInBoxRows) {
    // Rows of write-in boxes break into runs of five squares: one blank above the name, one with
    // handwriting (faint everywhere) above the T.C. grid; the real booklet has one clear mark.
    using identity_test::Column;
    const std::vector<Column> written(5, Column{{}, {0}});
    std::vector<Column> marked(5);
    marked[3].clear = {0};
    const std::vector<GridReading> grids = {
        blankGrid(1, 5, {130, 230, 220, 40}),
        identity_test::gridOf(1, written, {1120, 760, 220, 40}),
        identity_test::gridOf(1, marked, kBooklet),
        blankGrid(29, 20, kName),
    };
    const auto roles = classify(grids);
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles[1], (GridRole{2, IdentityKind::booklet, Alphabet::booklet}));

    // With the booklet left blank, the first candidate is taken: its value is empty either way.
    const std::vector<GridReading> blank = {blankGrid(1, 5, {130, 230, 220, 40}), blankGrid(1, 5, kBooklet)};
    EXPECT_EQ(classify(blank), (std::vector<GridRole>{{0, IdentityKind::booklet, Alphabet::booklet}}));
}

TEST(IdentityClassification, LayoutHintsDecideBetweenDigitGrids) {
    // Two ten-column digit grids: without a hint the upper one is the number; the layout says the
    // lower one is, and the other is a different field.
    const cv::Rect2f upper(1120, 270, 450, 430), lower(1120, 810, 450, 430);
    const std::vector<GridReading> grids = {blankGrid(10, 10, upper), blankGrid(10, 10, lower)};
    EXPECT_EQ(classify(grids), (std::vector<GridRole>{{0, IdentityKind::studentNumber, Alphabet::digits}}));

    // The hint is a few millimetres off, as after flattening a photo.
    const LayoutHint hint{IdentityKind::studentNumber,
                          {1140.0f / 2100, 830.0f / 2970, 450.0f / 2100, 430.0f / 2970}};
    EXPECT_EQ(classify(grids, {}, {hint}),
              (std::vector<GridRole>{{1, IdentityKind::studentNumber, Alphabet::digits}}));

    // A hint never forces a grid of the wrong shape.
    const LayoutHint nameHint{IdentityKind::studentName, hint.box};
    EXPECT_EQ(classify(grids, {}, {nameHint}),
              (std::vector<GridRole>{{0, IdentityKind::studentNumber, Alphabet::digits}}));
}

TEST(IdentityClassification, ReadingOrderRunsInBands) {
    // Two boxes side by side with slightly different tops, then one below.
    const std::vector<cv::Rect2f> boxes = {{500, 1000, 100, 100}, {800, 105, 100, 100}, {100, 100, 100, 100}};
    EXPECT_EQ(readingOrder(boxes), (std::vector<int>{2, 1, 0}));
    // A small row beside a tall grid, lower than the grid's top by more than its own height, comes
    // after the grid's band, before what lies to the left of it lower down.
    const std::vector<cv::Rect2f> mixed = {
        {1660, 345, 275, 70}, {130, 270, 900, 1240}, {1120, 272, 450, 430}};
    EXPECT_EQ(readingOrder(mixed), (std::vector<int>{1, 2, 0}));
}

} // namespace
