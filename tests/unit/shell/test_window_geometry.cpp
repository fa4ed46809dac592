/*
 * Checks the arithmetic behind placing a window and behind the resize band along its edges, using
 * plain values and no real window. Placement scales a logical size, limits it to the work area and
 * centres it there; the minimum size is scaled and limited in the same way. For the band, a DPI
 * gives a width, a point within that width of an edge gives a zone, and the zone gives the resize
 * edges and the cursor.
 */
#include "resize_band.h"
#include "window_placement.h"

#include <gtest/gtest.h>

namespace {

using namespace velumo::host;

TEST(WindowPlacement, CentredInTheWorkAreaAndClampedToIt) {
    const QRect workArea(0, 0, 1920, 1040);
    // 96 DPI: 1360 × 840 at (280, 100).
    EXPECT_EQ(computeWindowPlacement({10, 10}, {1360, 840}, 1.0, workArea), QRect(280, 100, 1360, 840));
    // 144 DPI: 2040 × 1260 clamped to the work area, at its origin.
    EXPECT_EQ(computeWindowPlacement({10, 10}, {1360, 840}, 1.5, workArea), QRect(0, 0, 1920, 1040));
    // A work area that does not start at the origin (taskbar on the left, second monitor).
    EXPECT_EQ(computeWindowPlacement({10, 10}, {1360, 840}, 1.0, QRect(1920, 48, 1280, 976)),
              QRect(1920, 48 + 68, 1280, 840));
    // Odd leftovers truncate toward zero.
    EXPECT_EQ(computeWindowPlacement({0, 0}, {1000, 601}, 1.0, QRect(0, 0, 1001, 700)),
              QRect(0, 49, 1000, 601));
}

TEST(WindowPlacement, WithoutMonitorInformationTheScaledOriginIsUsed) {
    EXPECT_EQ(computeWindowPlacement({10, 10}, {1360, 840}, 1.5, std::nullopt), QRect(15, 15, 2040, 1260));
    // 10 × 1.25 is 12.5, and the expected origin is 12, not 13. With no work area there is nothing
    // to centre in or clamp to.
    EXPECT_EQ(computeWindowPlacement({10, 10}, {1360, 840}, 1.25, std::nullopt), QRect(12, 12, 1700, 1050));
}

TEST(WindowPlacement, MinimumTrackSizeScalesWithTheMonitor) {
    EXPECT_EQ(minimumTrackSize(1.0), QSize(960, 640));
    EXPECT_EQ(minimumTrackSize(1.25), QSize(1200, 800));
    EXPECT_EQ(minimumTrackSize(1.5), QSize(1440, 960));
}

TEST(WindowPlacement, TheMinimumNeverExceedsTheWorkArea) {
    EXPECT_EQ(effectiveMinimumSize(1.0, QRect(0, 0, 1920, 1040)), QSize(960, 640));
    EXPECT_EQ(effectiveMinimumSize(1.0, QRect(0, 0, 910, 512)), QSize(910, 512));
    // The limit works per axis: 960 fits into 1280 and stays, while 640 is cut to 600.
    EXPECT_EQ(effectiveMinimumSize(1.0, QRect(0, 0, 1280, 600)), QSize(960, 600));
    EXPECT_EQ(effectiveMinimumSize(1.25, std::nullopt), QSize(1200, 800));
}

TEST(ResizeBand, WidthScalesWithDpi) {
    EXPECT_EQ(resizeBandWidth(96), 8);
    // The 8 px at 96 DPI grow in proportion: 8 × 120 / 96 = 10.
    EXPECT_EQ(resizeBandWidth(120), 10);
    EXPECT_EQ(resizeBandWidth(144), 12);
    EXPECT_EQ(resizeBandWidth(168), 14);
}

TEST(ResizeBand, HitTestEdgesCornersAndClient) {
    const EdgeRect r{100, 100, 1460, 940};
    struct Case {
        const char* what;
        QPoint p;
        int band;
        HitZone zone;
    };
    // The two sides are not symmetrical. With a band of 8 the left zone ends at x = 107, while the
    // right one starts at 1452 and still includes the edge 1460. A corner needs both axes inside
    // the band, and a point outside the rectangle counts as client.
    const Case cases[] = {
        {"7 px inside the left edge", {107, 500}, 8, HitZone::left},
        {"8 px inside the left edge", {108, 500}, 8, HitZone::client},
        {"on the right edge itself", {1460, 500}, 8, HitZone::right},
        {"8 px inside the right edge", {1452, 500}, 8, HitZone::right},
        {"9 px inside the right edge", {1451, 500}, 8, HitZone::client},
        {"top", {700, 100}, 8, HitZone::top},
        {"bottom", {700, 939}, 8, HitZone::bottom},
        {"top-left corner", {101, 101}, 8, HitZone::topLeft},
        {"top-right corner", {1459, 103}, 8, HitZone::topRight},
        {"bottom-left corner", {102, 935}, 8, HitZone::bottomLeft},
        {"bottom-right corner", {1458, 938}, 8, HitZone::bottomRight},
        {"144 DPI: 11 px inside", {111, 500}, 12, HitZone::left},
        {"144 DPI: 12 px inside", {112, 500}, 12, HitZone::client},
        {"outside to the left", {99, 500}, 8, HitZone::client},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bandHitTest(r, c.p, c.band, false), c.zone) << c.what;
    }
}

TEST(ResizeBand, AMaximizedWindowHasNoBand) {
    const EdgeRect r{0, 0, 1920, 1040};
    // All four points lie within 8 px of an edge, so the maximized flag has to win over the
    // geometry.
    for (QPoint p : {QPoint(0, 0), QPoint(3, 500), QPoint(1919, 1039), QPoint(960, 1)}) {
        EXPECT_EQ(bandHitTest(r, p, 8, true), HitZone::client);
    }
}

TEST(ResizeBand, ZonesMapToSystemResizeEdgesAndCursors) {
    EXPECT_EQ(edgesFor(HitZone::topLeft), Qt::TopEdge | Qt::LeftEdge);
    EXPECT_EQ(edgesFor(HitZone::bottomRight), Qt::BottomEdge | Qt::RightEdge);
    EXPECT_EQ(edgesFor(HitZone::right), Qt::Edges(Qt::RightEdge));
    EXPECT_EQ(edgesFor(HitZone::client), Qt::Edges());
    EXPECT_EQ(cursorFor(HitZone::left), Qt::SizeHorCursor);
    EXPECT_EQ(cursorFor(HitZone::bottom), Qt::SizeVerCursor);
    // The top-right corner moves along the rising diagonal and the bottom-right one along the
    // falling diagonal, so the two cursors must not be swapped.
    EXPECT_EQ(cursorFor(HitZone::topRight), Qt::SizeBDiagCursor);
    EXPECT_EQ(cursorFor(HitZone::bottomRight), Qt::SizeFDiagCursor);
    EXPECT_EQ(cursorFor(HitZone::client), Qt::ArrowCursor);
}

} // namespace
