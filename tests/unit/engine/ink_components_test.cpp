#include "bubblescope/grids/ink_components.h"

#include <functional>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <string>

using namespace bubblescope;

namespace {

cv::Mat speckle(cv::Size size, double share, int seed) {
    cv::Mat mask(size, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(mask, cv::RNG::UNIFORM, 0, 1000);
    return mask < share * 1000;
}

// Rings, fills, letters, a frame along the image's edges, thin diagonals and speckle: shapes whose
// components merge only through diagonal steps, nest inside each other or meet the image's border.
cv::Mat drawnPage(cv::Size size) {
    cv::Mat mask(size, CV_8UC1, cv::Scalar(0));
    cv::rectangle(mask, {0, 0}, {size.width - 1, size.height - 1}, cv::Scalar(255), 1);
    for (int i = 0; i < 6; ++i) {
        cv::circle(mask, {20 + 30 * i, 30}, 11, cv::Scalar(255), 2);
        cv::putText(mask, std::string(1, static_cast<char>('A' + i)), {14 + 30 * i, 36},
                    cv::FONT_HERSHEY_PLAIN, 1.0, cv::Scalar(255), 1);
    }
    cv::circle(mask, {60, 80}, 12, cv::Scalar(255), cv::FILLED);
    cv::circle(mask, {84, 80}, 12, cv::Scalar(200), 2); // touching the fill; any non-zero value is ink
    cv::line(mask, {5, 120}, {150, 60}, cv::Scalar(255), 1);
    cv::line(mask, {150, 120}, {10, 70}, cv::Scalar(255), 1);
    mask(cv::Rect(0, 0, size.width, size.height)) |= speckle(size, 0.03, 11);
    return mask;
}

} // namespace

// The components are cv::connectedComponentsWithStats' own (8-connectivity): the same numbering, boxes,
// areas and centroids, and each component's pixels are the label image's, on masks of every parity of
// size, from empty through sparse speckle and drawn print to nearly solid ink.
TEST(InkComponents, MatchConnectedComponentsWithStats) {
    struct Case {
        const char* name;
        std::function<cv::Mat()> mask;
    };
    const std::vector<Case> cases = {
        {"empty", [] { return cv::Mat(cv::Mat::zeros(37, 41, CV_8UC1)); }},
        {"all ink", [] { return cv::Mat(37, 41, CV_8UC1, cv::Scalar(255)); }},
        {"one pixel", [] { cv::Mat m = cv::Mat::zeros(5, 6, CV_8UC1); m.at<uchar>(4, 5) = 1; return m; }},
        {"one row", [] { return speckle({97, 1}, 0.5, 1); }},
        {"one column", [] { return speckle({1, 97}, 0.5, 2); }},
        {"sparse, odd size", [] { return speckle({201, 153}, 0.08, 3); }},
        {"sparse, even size", [] { return speckle({200, 152}, 0.08, 4); }},
        {"percolating", [] { return speckle({131, 117}, 0.4, 5); }},
        {"dense", [] { return speckle({64, 63}, 0.85, 6); }},
        {"drawn page, odd", [] { return drawnPage({191, 141}); }},
        {"drawn page, even", [] { return drawnPage({190, 140}); }},
        {"strided view", [] { return cv::Mat(drawnPage({190, 140})(cv::Rect(3, 5, 121, 97))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat mask = c.mask();
        cv::Mat labels, stats, centroids;
        const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
        const InkComponents components(mask);
        ASSERT_EQ(components.size(), count - 1);
        for (int label = 1; label < count; ++label) {
            const InkComponent& comp = components[label - 1];
            const cv::Rect box(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                               stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
            ASSERT_EQ(comp.box, box) << label;
            ASSERT_EQ(comp.area, stats.at<int>(label, cv::CC_STAT_AREA)) << label;
            ASSERT_EQ(comp.centroid.x, centroids.at<double>(label, 0)) << label;
            ASSERT_EQ(comp.centroid.y, centroids.at<double>(label, 1)) << label;
            const cv::Mat own = labels(box) == label;
            ASSERT_EQ(cv::countNonZero(components.mask(label - 1) != own), 0) << label;
            cv::Mat ownLabels(box.size(), CV_32SC1, cv::Scalar(0));
            ownLabels.setTo(label, own);
            ASSERT_EQ(cv::countNonZero(components.mask(label - 1, CV_32SC1, label) != ownLabels), 0) << label;
        }
    }
}
