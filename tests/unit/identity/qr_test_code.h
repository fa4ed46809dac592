#pragma once
// A QR code as our forms print it, for drawing test sheets: one pixel per module, ink 40 on paper 225.

#include "identity/orientation.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

inline cv::Mat qrModules(const std::string& text) {
    const ZXing::BitMatrix bits =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(text, 0, 0);
    cv::Mat code(bits.height(), bits.width(), CV_8UC1);
    for (int y = 0; y < bits.height(); ++y) {
        for (int x = 0; x < bits.width(); ++x) {
            code.at<uchar>(y, x) = bits.get(x, y) ? 40 : 225;
        }
    }
    return code;
}

// The four ways a sheet can lie, with the rotation that makes an upright image lie so (-1: none).
struct SheetTurn {
    bubblescope::identity::Turn turn;
    int rotateCode;
};
inline const SheetTurn kSheetTurns[] = {
    {bubblescope::identity::Turn::none, -1},
    {bubblescope::identity::Turn::quarter, cv::ROTATE_90_CLOCKWISE},
    {bubblescope::identity::Turn::half, cv::ROTATE_180},
    {bubblescope::identity::Turn::threeQuarters, cv::ROTATE_90_COUNTERCLOCKWISE}};

// A copy of the upright image lying as `t` says.
inline cv::Mat lyingAs(const cv::Mat& upright, const SheetTurn& t) {
    cv::Mat image = upright.clone();
    if (t.rotateCode >= 0) {
        cv::rotate(upright, image, t.rotateCode);
    }
    return image;
}
