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
    // Our forms print the code 5 mm below the top edge and 18 mm in from the right one, 24 mm wide: on
    // a flat sheet turned any way it lies within this share of the short side from one corner (75 mm
    // on A4, room for a paper edge found a few centimetres off).
    double cornerShare = 0.36;
};

struct QrReading {
    std::string text; // UTF-8
    // The symbol's own corners (its top-left, top-right, bottom-right, bottom-left finder corners as
    // printed), in pixels of the searched image: they show which way the code, and so the sheet, is turned.
    std::array<cv::Point2f, 4> corners;
    cv::Point2f centre() const;
};

// `grey` is CV_8UC1 (a BGR image is converted). None when no QR code is found.
std::optional<QrReading> readQrCode(const cv::Mat& image, const QrTuning& tuning = {});

// The same search on the four corner squares of a flat sheet only, the corner where an upright form
// prints its code first, then the one it reaches on a half turn, then the quarter turns. A sheet
// without a code is given up after a quarter of a whole-image search; corners are in pixels of `flat`.
std::optional<QrReading> readQrCodeInCorners(const cv::Mat& flat, const QrTuning& tuning = {});

} // namespace bubblescope::identity
