#include "app/features/scan/corner_editor_rules.h"

#include <gtest/gtest.h>

using namespace corner_editor;

TEST(CornerEditor, TheBoxKeepsTheImageProportion) {
    const struct {
        double w, h, aspect, boxW, boxH;
    } cases[] = {
        {800, 800, 0.5, 400, 800},   // tall image: height-bound
        {800, 800, 2.0, 800, 400},   // wide image: width-bound
        {600, 1000, 0.707, 600, 600 / 0.707},
        {800, 800, 0.0, 0, 0},       // no usable ratio: nothing drawn
    };
    for (const auto& c : cases) {
        const QSizeF box = fitBox(c.w, c.h, c.aspect);
        EXPECT_NEAR(box.width(), c.boxW, 1e-9);
        EXPECT_NEAR(box.height(), c.boxH, 1e-9);
    }
}

TEST(CornerEditor, ADraggedCornerStopsAtTheBoxEdges) {
    const QList<PaperCorner> corners = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
    const QList<PaperCorner> moved = dragCorner(corners, 1, 50, -500, 500, 1000);
    EXPECT_DOUBLE_EQ(moved[1].x, 1.0);
    EXPECT_DOUBLE_EQ(moved[1].y, 0.0);
    EXPECT_DOUBLE_EQ(moved[0].x, 0.1); // the others stay
    const QList<PaperCorner> inside = dragCorner(corners, 3, 25, -100, 500, 1000);
    EXPECT_NEAR(inside[3].x, 0.15, 1e-12);
    EXPECT_NEAR(inside[3].y, 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(dragCorner(corners, 0, -999, -999, 500, 1000)[0].x, 0.0);
    EXPECT_DOUBLE_EQ(dragCorner(corners, 7, 10, 10, 500, 1000)[0].x, 0.1); // no such handle
}

TEST(CornerEditor, TheLoupeStaysClearOfThePointAndInsideTheBox) {
    const struct {
        double px, py, boxW;
        QPointF topLeft;
    } cases[] = {
        {300, 400, 600, {242, 248}},  // above the point, centred on it
        {300, 151, 600, {242, 187}},  // the top 152 units: under the point
        {300, 152, 600, {242, 0}},
        {595, 400, 600, {484, 248}},  // far right: kept inside
        {5, 400, 600, {0, 248}},      // far left
        {50, 400, 80, {0, 248}},      // a box narrower than the loupe: at its left edge
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loupeTopLeft(c.px, c.py, c.boxW), c.topLeft) << c.px << "," << c.py;
    }
}
