#include "bubblescope/paper/flatten.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace bubblescope;

namespace {

// An A4 page (210 x 297) tilted by `tiltDeg` about an axis in its plane at `axisDeg` from the
// horizontal, through its centre, and seen by a pinhole camera `distance` away aimed at the centre.
Quad tiltedPage(double tiltDeg, double axisDeg, double distance) {
    const double t = tiltDeg * CV_PI / 180.0, ax = std::cos(axisDeg * CV_PI / 180.0),
                 ay = std::sin(axisDeg * CV_PI / 180.0);
    Quad q;
    const cv::Point2d corners[4] = {{-105, -148.5}, {105, -148.5}, {105, 148.5}, {-105, 148.5}};
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d p = corners[i];
        // Rodrigues' rotation about the unit axis (ax, ay, 0).
        const double along = p.x * ax + p.y * ay;
        const double x = p.x * std::cos(t) + ax * along * (1 - std::cos(t));
        const double y = p.y * std::cos(t) + ay * along * (1 - std::cos(t));
        const double z = distance + (ax * p.y - ay * p.x) * std::sin(t);
        q[static_cast<std::size_t>(i)] =
            cv::Point2f(static_cast<float>(1000 + 3000 * x / z), static_cast<float>(1500 + 3000 * y / z));
    }
    return q;
}

} // namespace

// A page photographed at a slant keeps its own proportions (1 : 1.414) in the flat image, whichever
// way it leans; the longer of each pair of sides alone would stretch or squash it by up to a third.
TEST(FlatSize, KeepsThePagesProportionUnderPerspective) {
    const FlatTuning tuning;
    for (const double tilt : {20.0, 35.0}) {
        for (const double axis : {30.0, 60.0, 120.0, 150.0}) {
            const cv::Size size = flatSizeFor(tiltedPage(tilt, axis, 400), tuning);
            EXPECT_NEAR(static_cast<double>(size.height) / size.width, 297.0 / 210.0, 0.04)
                << "tilt " << tilt << " about an axis at " << axis;
        }
    }
}

// Straight-on views and scans keep the side lengths: a rectangle stays that rectangle.
TEST(FlatSize, StraightOnRectangleKeepsItsSides) {
    const Quad rect{cv::Point2f(10, 20), cv::Point2f(610, 20), cv::Point2f(610, 870), cv::Point2f(10, 870)};
    const cv::Size size = flatSizeFor(rect, FlatTuning{});
    EXPECT_EQ(size, cv::Size(600, 850));
}
