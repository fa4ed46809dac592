#include "bubblescope/forms/smear_restoration.h"

#include "identity/qr_deblur.h"

#include <opencv2/imgproc.hpp>

namespace bubblescope {

namespace {

// A smear is taken as seen where the gradients' energy differs this much between directions (the
// print of an answer area, rings, fills and numbers, runs every way and stays well under it sharp).
constexpr double kMinAnisotropy = 0.25;
// The smear lengths tried, shares of the bubble's diameter, the likeliest first: a shorter smear
// leaves a fill that passes as it is, a longer one a fill too pale to restore.
constexpr double kLengthShares[] = {0.8, 1.0, 0.6, 1.25, 1.5};
// The Wiener filter's noise-to-signal ratio: restoring a fill's darkness needs little of the fine
// detail that the noise of a phone's JPEG would ring into.
constexpr double kNoiseToSignal = 0.02;

} // namespace

bool tryUnsmeared(const cv::Mat& flatGrey, cv::Rect area, float diameter,
                  const std::function<bool(const cv::Mat& restored)>& use) {
    area &= cv::Rect(0, 0, flatGrey.cols, flatGrey.rows);
    if (flatGrey.empty() || flatGrey.type() != CV_8UC1 || area.width < 16 || area.height < 16 || diameter <= 0) {
        return false;
    }
    cv::Mat darkness;
    flatGrey(area).convertTo(darkness, CV_32F, -1.0 / 255, 1.0);
    const identity::MotionBlur blur = identity::estimateMotionBlur(darkness);
    if (blur.anisotropy < kMinAnisotropy) {
        return false;
    }
    cv::Mat grey;
    flatGrey.convertTo(grey, CV_32F);
    for (const double share : kLengthShares) {
        const cv::Mat kernel = identity::motionKernel(blur.angleRad, share * diameter);
        cv::Mat restored;
        identity::wienerDeconvolve(grey, kernel, kNoiseToSignal).convertTo(restored, CV_8U);
        if (use(restored)) {
            return true;
        }
    }
    return false;
}

} // namespace bubblescope
