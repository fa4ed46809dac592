// The answer grid's integer geometry, the mark decision per question, and the disc sampling.

#include "omr_data/sources/mobile_omr/bubble_grid.h"
#include "omr_data/sources/mobile_omr/mobile_omr_processor.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

TEST(BubbleGrid, ThirtyQuestionsRunInTwoColumnsOfFifteen) {
    const BubbleGrid g = bubbleGridFor(1000, 1400, 30, 5);
    EXPECT_EQ(g.columns, 2);
    EXPECT_EQ(g.rowsPerColumn, 15);
    EXPECT_EQ(g.left, 120);
    EXPECT_EQ(g.top, 280);
    EXPECT_EQ(g.columnWidth, 390);
    EXPECT_EQ(g.rowHeight, 67);
    EXPECT_EQ(g.firstOffset, 62);
    EXPECT_EQ(g.pitch, 59);
    EXPECT_EQ(g.radius, 19);

    const int firstRowX[] = {211, 270, 329, 388, 447};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(g.centre(0, j).x, firstRowX[j]) << "choice " << j;
        EXPECT_EQ(g.centre(0, j).y, 313);
    }
    // Question 16 opens the second column.
    EXPECT_EQ(g.centre(15, 0).x, 601);
    EXPECT_EQ(g.centre(15, 4).x, 837);
    EXPECT_EQ(g.centre(15, 0).y, 313);
    EXPECT_EQ(g.centre(29, 0).y, 1251);
}

TEST(BubbleGrid, TwentyQuestionsFitOneColumn) {
    const BubbleGrid g = bubbleGridFor(1000, 1400, 20, 4);
    EXPECT_EQ(g.columns, 1);
    EXPECT_EQ(g.rowHeight, 50);
    EXPECT_EQ(g.pitch, 148);
    EXPECT_EQ(g.radius, 16);
    const int x[] = {319, 467, 615, 763};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(g.centre(0, j).x, x[j]);
        EXPECT_EQ(g.centre(0, j).y, 305);
    }
}

TEST(BubbleGrid, SmallSheetsKeepTheMinimumPitchAndRadius) {
    // 60 x 60, 40 questions: a column is 23 px wide, the 5 choices span 17 px, so 17 / 5 = 3 is
    // raised to the pitch floor of 4; rows are 2 px high and the radius stays at its floor of 3.
    const BubbleGrid tiny = bubbleGridFor(60, 60, 40, 5);
    EXPECT_EQ(tiny.columnWidth, 23);
    EXPECT_EQ(tiny.rowHeight, 2);
    EXPECT_EQ(tiny.pitch, 4);
    EXPECT_EQ(tiny.radius, 3);
    // A wide, low strip: the pitch is large but the 4 px rows keep the radius at 3.
    const BubbleGrid strip = bubbleGridFor(1000, 100, 30, 5);
    EXPECT_EQ(strip.pitch, 59);
    EXPECT_EQ(strip.rowHeight, 4);
    EXPECT_EQ(strip.radius, 3);
}

TEST(BubbleDecision, ClassifiesTheValueTable) {
    struct Row {
        QList<double> values;
        Choice choice;
        bool flagged;
        const char* why;
    };
    const std::vector<Row> rows = {
        {{210, 120, 205, 208, 212}, 1, false, "one clear mark"},
        {{118, 120, 205, 208, 212}, 0, true, "second mark nearly as dark"},
        {{190, 205, 205, 208, 212}, std::nullopt, false, "gap 15 and darkest not below 185"},
        {{180, 198, 200, 200, 210}, std::nullopt, true, "faint mark"},
        {{196, 230, 230, 231, 240}, std::nullopt, false, "gap 34 but darkest 196 too light"},
        {{120, 120, 205, 208, 212}, 0, true, "equal marks: the lower index wins"},
        {{205, 205, 120, 120, 212}, 2, true, "equal marks further right"},
        // Even count: the upper median (200) decides; the lower one (120) would call it blank.
        {{100, 120, 200, 210}, 0, false, "four choices, upper median"},
        {{100}, std::nullopt, false, "a single choice has no gap"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const BubbleDecision d = classifyBubbles(row.values);
        EXPECT_EQ(d.choice, row.choice);
        EXPECT_EQ(d.flagged, row.flagged);
    }
}

TEST(BubbleSampling, MeansTheLuminanceOfTheFilledDisc) {
    cv::Mat image(40, 40, CV_8UC3, cv::Scalar(50, 100, 200)); // B, G, R
    // 0.299 * 200 + 0.587 * 100 + 0.114 * 50
    EXPECT_NEAR(MobileOmrProcessor::_sampleBubbleLuminance(image, 20, 20, 5), 124.2, 1e-9);
    // Clipped at the image's corner: only the pixels inside count.
    EXPECT_NEAR(MobileOmrProcessor::_sampleBubbleLuminance(image, 0, 0, 6), 124.2, 1e-9);
    // Entirely outside: nothing kept.
    EXPECT_DOUBLE_EQ(MobileOmrProcessor::_sampleBubbleLuminance(image, -50, 10, 5), 255.0);
    EXPECT_DOUBLE_EQ(MobileOmrProcessor::_sampleBubbleLuminance(image, 10, 200, 5), 255.0);
    // A grey image is refused rather than read past its rows.
    EXPECT_THROW(MobileOmrProcessor::_sampleBubbleLuminance(cv::Mat(40, 40, CV_8UC1), 20, 20, 5),
                 std::invalid_argument);
}

TEST(BubbleSampling, KeepsPixelsExactlyOnTheRadiusAndNothingOutside) {
    cv::Mat image(20, 20, CV_8UC3, cv::Scalar::all(255));
    // Radius 2 keeps 13 pixels; one of them, on the rim, is black. The black pixels just outside
    // the disc (a corner of its box, and one beyond the rim) do not count.
    image.at<cv::Vec3b>(10, 12) = cv::Vec3b(0, 0, 0);
    image.at<cv::Vec3b>(12, 12) = cv::Vec3b(0, 0, 0);
    image.at<cv::Vec3b>(10, 13) = cv::Vec3b(0, 0, 0);
    EXPECT_NEAR(MobileOmrProcessor::_sampleBubbleLuminance(image, 10, 10, 2), 12.0 * 255.0 / 13.0, 1e-6);
}
