// The ring search: the edge checks skipped only where every sample lies on the sheet, and a drawn
// ring pattern found where it was drawn, also where some of its rings are cut by the sheet's edge.
#include "bubblescope/forms/ring_alignment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

TEST(RingImage, HoldsOnlyPointsOnTheSheet) {
    // Even paper, so every point on the sheet samples the same darkness and every point off it 0.
    const cv::Mat grey(60, 80, CV_8U, cv::Scalar(55));
    const bubblescope::RingImage image(grey, 4.0f);
    struct Case {
        cv::Point2f centre;
        float reach;
        bool holds;
    };
    const Case cases[] = {
        {{40, 30}, 10, true},       {{12, 12}, 10, true},     {{10.5f, 30}, 10, false},
        {{40, 10.5f}, 10, false},   {{68.5f, 30}, 10, false}, {{40, 48.5f}, 10, false},
        {{66.9f, 46.9f}, 10, true}, {{-5, 30}, 2, false},     {{40, 30}, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre << " reach " << c.reach);
        ASSERT_EQ(image.holds(c.centre, c.reach), c.holds);
        if (!c.holds) {
            continue;
        }
        for (float dy = -c.reach - 0.9f; dy <= c.reach + 0.9f; dy += 0.45f) {
            for (float dx = -c.reach - 0.9f; dx <= c.reach + 0.9f; dx += 0.45f) {
                const cv::Point2f p = c.centre + cv::Point2f(dx, dy);
                EXPECT_NEAR(image.at(p), 200.0f, 1e-3f);
                EXPECT_EQ(image.atInside(p), image.at(p));
            }
        }
    }
}

TEST(RingImage, RingContrastIsTheBilinearSamplesOnAndOutsideTheRing) {
    // Uneven darkness, so that a sample read from the wrong pixel or with the wrong weights shows.
    cv::Mat grey(70, 90, CV_8U);
    for (int y = 0; y < grey.rows; ++y) {
        for (int x = 0; x < grey.cols; ++x) {
            grey.at<uchar>(y, x) = static_cast<uchar>((x * 37 + y * 91 + x * y) % 256);
        }
    }
    const bubblescope::RingImage image(grey, 2.0f);
    constexpr float kR = 7.5f;
    const auto expected = [&](cv::Point2f centre) {
        double ring = 0, outside = 0;
        for (int k = 0; k < 12; ++k) {
            const double a = 2.0 * CV_PI * k / 12;
            const cv::Point2f u(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
            ring += image.at(centre + kR * u);
            outside += image.at(centre + 1.3f * kR * u);
        }
        return (ring - outside) / 12;
    };
    // Well inside, with some samples just off each edge, and wholly off the sheet.
    for (const cv::Point2f centre : {cv::Point2f(45.3f, 35.7f), cv::Point2f(30.05f, 20.9f),
                                     cv::Point2f(3.2f, 35), cv::Point2f(86.6f, 30.4f), cv::Point2f(45, 2.5f),
                                     cv::Point2f(50.5f, 67.75f), cv::Point2f(1, 1), cv::Point2f(-30, 20)}) {
        SCOPED_TRACE(testing::Message() << centre);
        EXPECT_NEAR(bubblescope::ringContrast(image, centre, kR), expected(centre), 1e-3);
    }
}

constexpr float kRadius = 6, kPitch = 24;

// A 6 x 8 pattern whose first column and row lie half a ring off the sheet's top and left edge.
std::vector<cv::Point2f> printedPattern() {
    std::vector<cv::Point2f> printed;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 8; ++c) {
            printed.emplace_back(3 + static_cast<float>(c) * kPitch, 3 + static_cast<float>(r) * kPitch);
        }
    }
    return printed;
}

// The pattern's rings drawn `off` from their printed places, thin and sharp: the score's peak is
// narrow.
cv::Mat drawnRings(const std::vector<cv::Point2f>& printed, cv::Point2f off) {
    constexpr int kShiftBits = 4; // cv::circle's sub-pixel centres, in sixteenths
    cv::Mat grey(150, 200, CV_8U, cv::Scalar(235));
    for (const auto& p : printed) {
        const cv::Point2f at = p + off;
        cv::circle(grey, cv::Point(cvRound(at.x * 16), cvRound(at.y * 16)), cvRound(kRadius * 16),
                   cv::Scalar(90), 1, cv::LINE_AA, kShiftBits);
    }
    return grey;
}

TEST(RingAlignment, FindsADrawnPatternAlsoWhereItsRingsLeaveTheSheet) {
    const auto printed = printedPattern();
    for (const cv::Point2f drawnOff :
         {cv::Point2f(0, 0), cv::Point2f(2.5f, -1.75f), cv::Point2f(-4, 3.25f)}) {
        SCOPED_TRACE(testing::Message() << "drawn off by " << drawnOff);
        const bubblescope::RingImage image(drawnRings(printed, drawnOff), 5.0f);
        const cv::Point2f found = bubblescope::bestRingShift(image, printed, kRadius,
                                                             {0.45f * kPitch, 0.45f * kPitch}, 0.1f * kPitch);
        EXPECT_NEAR(found.x, drawnOff.x, 0.35);
        EXPECT_NEAR(found.y, drawnOff.y, 0.35);
        EXPECT_GT(
            bubblescope::meanRingContrast(image, printed, kRadius, found),
            2 * bubblescope::meanRingContrast(image, printed, kRadius, found + cv::Point2f(kPitch / 2, 0)));
    }
}

TEST(RingAlignment, NearSearchClimbsToTheRingsWithoutLeavingItsWindow) {
    const auto printed = printedPattern();
    const cv::Point2f range(0.2f * kPitch, 0.2f * kPitch);
    // These thin sharp rings score a narrow peak, a tenth of a pitch wide: found anywhere in the
    // window; rings drawn past it leave the search at most at the window's edge.
    const struct {
        cv::Point2f drawnOff;
        bool near;
    } cases[] = {
        {{0, 0}, true},        {{0.8f, -0.6f}, true}, {{-2.1f, 1.4f}, true}, {{2.2f, -1.8f}, true},
        {{-2.6f, 0.3f}, true}, {{3.5f, -3.0f}, true}, {{7.5f, 0}, false},    {{-6.5f, -7.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "drawn off by " << c.drawnOff);
        const bubblescope::RingImage image(drawnRings(printed, c.drawnOff), 5.0f);
        const cv::Point2f found = bubblescope::nearRingShift(image, printed, kRadius, range, 0.05f * kPitch);
        EXPECT_LE(std::abs(found.x), range.x + 1e-4f);
        EXPECT_LE(std::abs(found.y), range.y + 1e-4f);
        if (c.near) {
            EXPECT_NEAR(found.x, c.drawnOff.x, 0.35);
            EXPECT_NEAR(found.y, c.drawnOff.y, 0.35);
        }
    }
}

} // namespace
