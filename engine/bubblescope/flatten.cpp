/*
 * Cuts a sheet out of an image along its four corners into a rectangle sized from the corners'
 * side lengths, and returns it with the homography from source pixels to flat ones.
 */
#include "bubblescope/flatten.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

cv::Size flatSizeFor(const Quad& c, const FlatTuning& tuning) {
    const double top = cv::norm(c[1] - c[0]), bottom = cv::norm(c[2] - c[3]);
    const double left = cv::norm(c[3] - c[0]), right = cv::norm(c[2] - c[1]);
    // The longer of two opposite sides counts, so the foreshortened one is stretched to match it;
    // the floor of 1 keeps the divisions below off zero when corners coincide.
    double w = std::max({top, bottom, 1.0});
    double h = std::max({left, right, 1.0});
    const double longSide = std::max(w, h);
    double scale = 1.0;
    // One scale serves both sides and so keeps their ratio: 3000 by 2000 with maxLongSide 1500
    // gives 0.5, so 1500 by 1000.
    if (longSide > tuning.maxLongSide) {
        scale = tuning.maxLongSide / longSide;
    } else if (longSide < tuning.minLongSide) {
        scale = tuning.minLongSide / longSide;
    }
    return {std::max(1, static_cast<int>(std::lround(w * scale))),
            std::max(1, static_cast<int>(std::lround(h * scale)))};
}

FlatSheet flattenSheet(const cv::Mat& source, const Quad& corners, const FlatTuning& tuning) {
    const cv::Size size = flatSizeFor(corners, tuning);
    const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    const cv::Point2f src[4] = {corners[0], corners[1], corners[2], corners[3]};
    const cv::Point2f dst[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Mat m = cv::getPerspectiveTransform(src, dst);
    FlatSheet flat;
    flat.toFlat = cv::Matx33d(m);
    // A scan whose page fills the frame needs no resampling: the flat sheet is the image itself.
    if (size == source.size() && corners == fullFrameQuad(source.cols, source.rows)) {
        // Assigning a cv::Mat copies no pixels, so writing into the flat sheet here would change
        // the source too.
        flat.image = source;
        return flat;
    }
    cv::warpPerspective(source, flat.image, m, size, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return flat;
}

} // namespace bubblescope
