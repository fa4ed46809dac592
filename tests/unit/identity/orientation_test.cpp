#include "identity/orientation.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

using namespace bubblescope::identity;

const int kRotateCodes[] = {-1, cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_COUNTERCLOCKWISE};

cv::Mat turned(const cv::Mat& upright, Turn turn) {
    cv::Mat out = upright.clone();
    if (turn != Turn::none) {
        cv::rotate(upright, out, kRotateCodes[static_cast<int>(turn)]);
    }
    return out;
}

// The box `r` of an upright image of `size` after the image is turned.
cv::Rect2f turnedBox(const cv::Rect2f& r, cv::Size size, Turn turn) {
    cv::Mat probe(size, CV_8UC1, cv::Scalar(0));
    probe(cv::Rect(r)).setTo(255);
    return cv::boundingRect(turned(probe, turn));
}

const Turn kTurns[] = {Turn::none, Turn::quarter, Turn::half, Turn::threeQuarters};

TEST(Orientation, TurningBackIsExact) {
    cv::Mat upright(40, 60, CV_8UC1, cv::Scalar(0));
    upright.at<uchar>(7, 51) = 255;
    for (Turn turn : kTurns) {
        const cv::Mat image = turned(upright, turn);
        EXPECT_EQ(cv::countNonZero(turnUpright(image, turn) != upright), 0) << turnDegrees(turn);
        cv::Point at;
        cv::minMaxLoc(image, nullptr, nullptr, nullptr, &at);
        EXPECT_EQ(uprightPoint(cv::Point2f(at), image.size(), turn), cv::Point2f(51, 7)) << turnDegrees(turn);
    }
}

TEST(Orientation, CornersCountClockwise) {
    EXPECT_EQ(turnFromCorners(Corner::topRight, Corner::topRight), Turn::none);
    EXPECT_EQ(turnFromCorners(Corner::topRight, Corner::bottomRight), Turn::quarter);
    EXPECT_EQ(turnFromCorners(Corner::topRight, Corner::bottomLeft), Turn::half);
    EXPECT_EQ(turnFromCorners(Corner::topRight, Corner::topLeft), Turn::threeQuarters);
    EXPECT_EQ(turnFromCorners(Corner::topLeft, Corner::bottomLeft), Turn::threeQuarters);
    EXPECT_EQ(nearestCorner({90, 10}, {100, 200}), Corner::topRight);
    EXPECT_EQ(nearestCorner({10, 150}, {100, 200}), Corner::bottomLeft);
}

TEST(Orientation, QrCornersUnderPerspective) {
    // Skewed by a phone held at an angle, still clearly upright; then the same corners turned.
    const std::array<cv::Point2f, 4> upright = {cv::Point2f(100, 100), {190, 112}, {183, 205}, {95, 190}};
    for (Turn turn : kTurns) {
        std::array<cv::Point2f, 4> c = upright;
        for (auto& p : c) {
            for (int k = 0; k < static_cast<int>(turn); ++k) {
                p = {1000 - p.y, p.x}; // a quarter turn clockwise in a 1000 px frame
            }
        }
        EXPECT_EQ(turnFromQrCorners(c), turn) << turnDegrees(turn);
    }
}

TEST(Orientation, TheBarBesideOneCornerMark) {
    // Our fiducial sheet at 5 px/mm: 7 mm squares inset 5 mm, a 6 x 2.5 mm bar 2 mm right of the
    // top-left one.
    const cv::Size a4(1050, 1485);
    cv::Mat upright(a4, CV_8UC1, cv::Scalar(235));
    const std::array<cv::Rect2f, 4> marks = {
        cv::Rect2f(25, 25, 35, 35), {990, 25, 35, 35}, {990, 1425, 35, 35}, {25, 1425, 35, 35}};
    for (const auto& m : marks) {
        upright(cv::Rect(m)).setTo(20);
    }
    upright(cv::Rect(70, 25, 30, 12)).setTo(20);
    cv::line(upright, {0, 70}, {1050, 80}, cv::Scalar(120), 2); // a pencil stroke across the sheet

    for (Turn turn : kTurns) {
        const cv::Mat image = turned(upright, turn);
        std::array<cv::Rect2f, 4> found{};
        // The marks as a corner finder reports them: by corner of the turned image.
        for (const auto& m : marks) {
            const cv::Rect2f box = turnedBox(m, a4, turn);
            const cv::Point2f centre(box.x + box.width / 2, box.y + box.height / 2);
            found[static_cast<std::size_t>(nearestCorner(centre, image.size()))] = box;
        }
        const auto ink = inkBesideCornerMarks(image, found);
        EXPECT_EQ(turnFromCornerMarks(ink), turn) << turnDegrees(turn);
    }

    // Without the bar nothing stands out.
    EXPECT_EQ(turnFromCornerMarks({0.02, 0.03, 0.02, 0.01}), std::nullopt);
    // Two corners equally inked (a smudge) decide nothing.
    EXPECT_EQ(turnFromCornerMarks({0.3, 0.02, 0.25, 0.01}), std::nullopt);
}

TEST(Orientation, FromGridStructure) {
    // Our form at 10 px/mm: name, number, T.C. number above three answer blocks.
    const cv::Size a4(2100, 2970);
    const std::vector<GridShape> upright = {
        {29, 20, {130, 270, 900, 1240}}, {10, 10, {1120, 270, 450, 430}}, {10, 11, {1120, 810, 495, 430}},
        {30, 5, {300, 1550, 300, 1270}}, {30, 5, {700, 1550, 300, 1270}}, {1, 5, {1660, 345, 275, 70}},
    };
    for (Turn turn : kTurns) {
        std::vector<GridShape> shapes;
        for (const auto& g : upright) {
            const bool across = turn == Turn::quarter || turn == Turn::threeQuarters;
            shapes.push_back(
                {across ? g.cols : g.rows, across ? g.rows : g.cols, turnedBox(g.box, a4, turn)});
        }
        const cv::Size size =
            (turn == Turn::quarter || turn == Turn::threeQuarters) ? cv::Size(2970, 2100) : a4;
        EXPECT_EQ(turnFromGrids(shapes, size, 5), turn) << turnDegrees(turn);

        // Without answer blocks the identity grids' half of the sheet decides.
        std::vector<GridShape> identityOnly(shapes.begin(), shapes.begin() + 3);
        EXPECT_EQ(turnFromGrids(identityOnly, size, 0), turn) << turnDegrees(turn);
    }
    // Only square digit grids and no answers: the axis is unknown.
    EXPECT_EQ(turnFromGrids({{10, 10, {100, 100, 400, 400}}}, a4, 5), std::nullopt);
    EXPECT_EQ(turnFromGrids({}, a4, 5), std::nullopt);
}

} // namespace
