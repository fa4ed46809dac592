// The ring search: the edge checks skipped only where every sample lies on the sheet, and a drawn
// ring pattern found where it was drawn, also where some of its rings are cut by the sheet's edge.
#include "bubblescope/ring_alignment.h"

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

TEST(RingAlignment, FindsADrawnPatternAlsoWhereItsRingsLeaveTheSheet) {
    constexpr int kShiftBits = 4; // cv::circle's sub-pixel centres, in sixteenths
    constexpr float kRadius = 6, kPitch = 24;
    std::vector<cv::Point2f> printed;
    // The pattern's first column and row lie half a ring off the sheet's top and left edge.
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 8; ++c) {
            printed.emplace_back(3 + static_cast<float>(c) * kPitch, 3 + static_cast<float>(r) * kPitch);
        }
    }
    for (const cv::Point2f drawnOff :
         {cv::Point2f(0, 0), cv::Point2f(2.5f, -1.75f), cv::Point2f(-4, 3.25f)}) {
        SCOPED_TRACE(testing::Message() << "drawn off by " << drawnOff);
        cv::Mat grey(150, 200, CV_8U, cv::Scalar(235));
        for (const auto& p : printed) {
            const cv::Point2f at = p + drawnOff;
            cv::circle(grey, cv::Point(cvRound(at.x * 16), cvRound(at.y * 16)), cvRound(kRadius * 16),
                       cv::Scalar(90), 1, cv::LINE_AA, kShiftBits);
        }
        const bubblescope::RingImage image(grey, 5.0f);
        const cv::Point2f found = bubblescope::bestRingShift(image, printed, kRadius,
                                                             {0.45f * kPitch, 0.45f * kPitch}, 0.1f * kPitch);
        EXPECT_NEAR(found.x, drawnOff.x, 0.35);
        EXPECT_NEAR(found.y, drawnOff.y, 0.35);
        EXPECT_GT(
            bubblescope::meanRingContrast(image, printed, kRadius, found),
            2 * bubblescope::meanRingContrast(image, printed, kRadius, found + cv::Point2f(kPitch / 2, 0)));
    }
}

} // namespace
