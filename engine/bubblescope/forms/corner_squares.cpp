#include "bubblescope/forms/corner_squares.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

namespace {

// Its turned rectangle's sides: a 35-degree tilt and a motion blur of a third of its side stretch a
// square to about 1.6 times as long as wide; a stroke or a bar is longer. (How much of that rectangle
// it fills tells nothing here: a blurred square at a slant fills no more of it than a disc.)
constexpr double kMaxSquareAspect = 2.0;
// The squares of one page differ in size only by the perspective: a page photographed at a slant
// from near by shows its near squares up to about three times the area of its far ones. A filled
// bubble has about a quarter of a square's area.
constexpr double kMaxAreaRatio = 3.5;
// Blobs of fewer pixels than this (a side of about seven) show no shape to judge.
constexpr double kMinShapeArea = 50;
// The window the blob is measured in, in expected sides each way from its centre.
constexpr float kWindowSides = 1.5f;

int percentile(const cv::Mat& part, double share) {
    std::array<int, 256> histogram{};
    for (int y = 0; y < part.rows; ++y) {
        const uchar* row = part.ptr<uchar>(y);
        for (int x = 0; x < part.cols; ++x) {
            ++histogram[row[x]];
        }
    }
    const double wanted = share * static_cast<double>(part.total());
    double seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[static_cast<std::size_t>(v)];
        if (seen >= wanted) {
            return v;
        }
    }
    return 255;
}

} // namespace

std::optional<DarkBlob> darkBlobAt(const cv::Mat& grey, cv::Point2f at, float side) {
    if (grey.empty() || grey.type() != CV_8UC1 || !(side > 1)) {
        return std::nullopt;
    }
    const float reach = kWindowSides * side;
    const cv::Rect window = cv::Rect(cvFloor(at.x - reach), cvFloor(at.y - reach), cvCeil(2 * reach) + 1,
                                     cvCeil(2 * reach) + 1) &
                            cv::Rect(0, 0, grey.cols, grey.rows);
    const cv::Point inside(cvRound(at.x) - window.x, cvRound(at.y) - window.y);
    if (window.empty() || !window.contains(cv::Point(cvRound(at.x), cvRound(at.y)))) {
        return std::nullopt;
    }
    const cv::Mat part = grey(window);
    // The same levels a mark is found by: halfway between its ink and the paper around it.
    const int ink = percentile(part, 0.02), paper = percentile(part, 0.9);
    cv::Mat dark;
    cv::threshold(part, dark, (ink + paper) / 2.0, 255, cv::THRESH_BINARY_INV);
    cv::Mat labels, stats, centroids;
    cv::connectedComponentsWithStats(dark, labels, stats, centroids, 8, CV_32S);
    const int label = labels.at<int>(inside);
    if (label <= 0) {
        return std::nullopt;
    }
    const int* s = stats.ptr<int>(label);
    if (s[cv::CC_STAT_LEFT] == 0 || s[cv::CC_STAT_TOP] == 0 ||
        s[cv::CC_STAT_LEFT] + s[cv::CC_STAT_WIDTH] == window.width ||
        s[cv::CC_STAT_TOP] + s[cv::CC_STAT_HEIGHT] == window.height) {
        return std::nullopt;
    }
    std::vector<cv::Point> pixels;
    cv::findNonZero(labels == label, pixels);
    const cv::RotatedRect box = cv::minAreaRect(pixels);
    // The rectangle runs through pixel centres: a pixel's half each way is added back.
    const double w = box.size.width + 1.0, h = box.size.height + 1.0;
    DarkBlob blob;
    blob.area = s[cv::CC_STAT_AREA];
    blob.aspect = std::max(w, h) / std::max(1.0, std::min(w, h));
    return blob;
}

bool looksLikeCornerSquare(const DarkBlob& blob, const std::vector<DarkBlob>& squares) {
    // A few pixels a side show no shape: the size alone tells then.
    if (blob.area >= kMinShapeArea && blob.aspect > kMaxSquareAspect) {
        return false;
    }
    return std::all_of(squares.begin(), squares.end(), [&](const DarkBlob& other) {
        const double ratio = blob.area / std::max(1.0, other.area);
        return ratio <= kMaxAreaRatio && ratio >= 1.0 / kMaxAreaRatio;
    });
}

} // namespace bubblescope
