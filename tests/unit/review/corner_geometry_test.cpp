/*
 * Checks the corner calculations as plain functions, mostly through tables of inputs and expected
 * results. Corners are four points given as fractions of the image, and a flat list holds them as
 * x, y pairs. The tests go from reading lists and judging the shape to moving a corner by pixels,
 * finding the one under a pointer and fitting the image into a canvas. They share no state and can
 * run in any order.
 */
#include "app/features/corners/corner_geometry.h"

#include <gtest/gtest.h>

using namespace CornerGeometry;

namespace {
// The corners of the whole image in the usual order, top-left first and clockwise on screen. The
// hit test cases depend on these positions as indexes.
QList<QPointF> square() {
    return {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
}
} // namespace

TEST(CornerGeometry, FlatListsOfOtherLengthsGiveTheDefaultCornersAndEightNumbersRoundTrip) {
    const QList<double> defaults = toFlatList(defaultCorners());
    EXPECT_EQ(defaults, (QList<double>{0.05, 0.05, 0.95, 0.05, 0.95, 0.95, 0.05, 0.95}));
    struct Case { std::optional<QList<double>> input; QList<double> expected; };
    const QList<double> eight{-0.2, 0.1, 1.3, 0.0, 0.9, 0.8, 0.1, 0.95};
    // A list of the wrong length is dropped as a whole: nine numbers are not cut to eight, and
    // seven are not filled up.
    const Case cases[] = {
        {std::nullopt, defaults},
        {QList<double>{}, defaults},
        {QList<double>{1, 2, 3, 4, 5, 6, 7}, defaults},
        {QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}, defaults},
        {eight, eight},  // taken as they are, outside 0 … 1 too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toFlatList(fromFlatList(c.input)), c.expected);
    }
}

TEST(CornerGeometry, ConvexQuadTest) {
    // Reversing the order changes the direction of the turns but not the shape, so both directions
    // must pass. Swapping two neighbours makes the outline cross itself.
    QList<QPointF> reversed = square();
    std::reverse(reversed.begin(), reversed.end());
    QList<QPointF> crossed = square();
    std::swap(crossed[2], crossed[3]);
    struct Case { const char* name; QList<QPointF> corners; bool convex; };
    // Convex means that the four turns go the same way and none is straight, so collinear and
    // doubled corners fail. In the last row the turn at top-right is -0.02 × 0.9 = -0.018, while
    // the one at bottom-right is 0.9 × 0.9 = 0.81; the signs differ.
    const Case cases[] = {
        {"square clockwise", square(), true},
        {"square counter-clockwise", reversed, true},
        {"corners 2 and 3 swapped", crossed, false},
        {"three collinear", {QPointF(0, 0), QPointF(0.5, 0), QPointF(1, 0), QPointF(0, 1)}, false},
        {"doubled corner", {QPointF(0, 0), QPointF(1, 0), QPointF(1, 0), QPointF(0, 1)}, false},
        {"three corners", {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)}, false},
        {"five corners", square() + QList<QPointF>{QPointF(0.5, 0.5)}, false},
        {"top-left dragged right of top-right",
         {QPointF(0.97, 0.05), QPointF(0.95, 0.05), QPointF(0.95, 0.95), QPointF(0.05, 0.95)}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isConvexQuad(c.corners), c.convex) << c.name;
    }
}

TEST(CornerGeometry, NudgesAreImagePixelsHeldInsideTheImage) {
    struct Case { QPointF corner; QPointF step; QSizeF size; QPointF expected; };
    // The step is divided by the size on its own axis: 10 / 1000 = 0.01 across and -2 / 2000 =
    // -0.001 down. In the first row 0.999 + 0.002 would pass 1 and is held there. A zero size
    // cannot be divided by, so the corner stays put.
    const Case cases[] = {
        {QPointF(0.999, 0.5), QPointF(2, 0), QSizeF(1000, 1000), QPointF(1.0, 0.5)},
        {QPointF(0, 0.5), QPointF(-10, 0), QSizeF(1000, 1000), QPointF(0, 0.5)},
        {QPointF(0.5, 0.5), QPointF(10, -2), QSizeF(1000, 2000), QPointF(0.51, 0.499)},
        {QPointF(0.5, 0.5), QPointF(10, 0), QSizeF(0, 0), QPointF(0.5, 0.5)},  // no size yet: no move
    };
    for (const Case& c : cases) {
        const QPointF moved = nudgeCorner(c.corner, c.step, c.size);
        EXPECT_NEAR(moved.x(), c.expected.x(), 1e-12);
        EXPECT_NEAR(moved.y(), c.expected.y(), 1e-12);
    }
}

TEST(CornerGeometry, HitTestTakesTheNearestWithin44UnitsAndTheLowerIndexOnATie) {
    // Canvas corners at (0, 0), (80, 0), (80, 200), (0, 200).
    const QRectF rect(0, 0, 80, 200);
    struct Case { QPointF point; std::optional<int> expected; };
    // The limit itself still hits: (80, 156) is exactly 44 from corner 2, while 155.99 is just
    // beyond it. The canvas is narrower than twice the reach, so corners 0 and 1 can both be in
    // range, as at (40, 0), 40 from each.
    const Case cases[] = {
        {QPointF(40, 0), 0},  // as far from corner 0 as from corner 1
        {QPointF(0, 44), 0},
        {QPointF(0, 44.01), std::nullopt},
        {QPointF(80, 156), 2},
        {QPointF(80, 155.99), std::nullopt},
        {QPointF(10, 190), 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hitTestCorner(square(), c.point, rect), c.expected) << c.point.x() << "," << c.point.y();
    }
    // With no corners there is nothing to hit, even at the origin.
    EXPECT_EQ(hitTestCorner({}, QPointF(0, 0), rect), std::nullopt);
}

TEST(CornerGeometry, FitsTheImageCentredAndNormalisesPinnedToItsEdges) {
    // The smaller scale wins: 800 / 2000 = 0.4 gives 400 × 800, and the spare 400 of width is
    // split into margins of 200.
    EXPECT_EQ(fittedImageRect(QSizeF(1000, 2000), QSizeF(800, 800)), QRectF(200, 0, 400, 800));
    EXPECT_EQ(fittedImageRect(QSizeF(2000, 1000), QSizeF(800, 800)), QRectF(0, 200, 800, 400));
    const QRectF rect(200, 0, 400, 800);
    struct Case { QPointF point; QPointF expected; };
    // The margin is taken off before dividing: (400 - 200) / 400 = 0.5 and 200 / 800 = 0.25.
    // Points in the margins or off the canvas land on the nearest edge.
    const Case cases[] = {
        {QPointF(200, 0), QPointF(0, 0)},
        {QPointF(600, 800), QPointF(1, 1)},
        {QPointF(100, -50), QPointF(0, 0)},
        {QPointF(900, 900), QPointF(1, 1)},
        {QPointF(400, 200), QPointF(0.5, 0.25)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toNormalized(c.point, rect), c.expected);
    }
}
