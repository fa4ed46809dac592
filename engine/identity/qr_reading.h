#pragma once
// QR codes anywhere on a sheet, with zxing-cpp.

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

namespace bubblescope::identity {

struct QrTuning {
    // A reduced copy is searched first: a 20 mm code on an A4 sheet keeps about 3 px per module at
    // this size, which zxing reads in a few milliseconds; the full image is searched only when that
    // fails (a small code, blur).
    int reducedLongSide = 1200;
    // The harder second search runs at most at this size (a 20 mm code on A4 keeps about 5 px per module).
    int harderLongSide = 2000;
};

struct QrReading {
    std::string text; // UTF-8
    // The symbol's own corners (its top-left, top-right, bottom-right, bottom-left finder corners as
    // printed), in pixels of the searched image: they show which way the code, and so the sheet, is turned.
    std::array<cv::Point2f, 4> corners;
    cv::Point2f centre() const;
};

// One zxing pass over a continuous or strided CV_8UC1 image, corners multiplied by scaleBack. The
// local-average binarizer suits an evenly lit patch; the default hybrid one a whole sheet.
std::optional<QrReading> decodeQrOnce(const cv::Mat& grey, bool tryHarder, float scaleBack = 1.0f,
                                      bool localAverage = false);

// The image as CV_8UC1 (BGR and BGRA converted); empty for an empty or not 8-bit image.
cv::Mat qrGrey(const cv::Mat& image);

// `grey` is CV_8UC1 (a BGR image is converted). None when no QR code is found.
std::optional<QrReading> readQrCode(const cv::Mat& image, const QrTuning& tuning = {});

} // namespace bubblescope::identity
