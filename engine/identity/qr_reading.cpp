#define ZX_USE_UTF8 1
#include "identity/qr_reading.h"

#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace bubblescope::identity {

cv::Point2f QrReading::centre() const {
    return (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
}

std::optional<QrReading> decodeQrOnce(const cv::Mat& grey, bool tryHarder, float scaleBack,
                                      bool localAverage) {
    // Only the harder row scan is asked for on the full image. zxing's rotation passes add nothing for
    // a QR code (its finder patterns read the same across and down) and its own downscaled passes
    // repeat the reduced search already made; on a sheet without a code they doubled the failed search.
    // zxing reads rows by stride; a continuous copy keeps its view simple.
    const cv::Mat dense = grey.isContinuous() ? grey : grey.clone();
    const ZXing::ImageView view(dense.data, dense.cols, dense.rows, ZXing::ImageFormat::Lum,
                                static_cast<int>(dense.step));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(tryHarder);
    hints.setTryRotate(false);
    hints.setTryDownscale(false);
    if (localAverage) {
        hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    }
    hints.setMaxNumberOfSymbols(1);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return std::nullopt;
    }
    QrReading reading;
    reading.text = result.text();
    const auto& p = result.position();
    const ZXing::PointI points[4] = {p.topLeft(), p.topRight(), p.bottomRight(), p.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        reading.corners[static_cast<std::size_t>(i)] =
            cv::Point2f(static_cast<float>(points[i].x), static_cast<float>(points[i].y)) * scaleBack;
    }
    return reading;
}

cv::Mat qrGrey(const cv::Mat& image) {
    if (image.empty() || image.depth() != CV_8U) {
        return {};
    }
    cv::Mat grey;
    if (image.channels() == 3) {
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    } else if (image.channels() == 4) {
        cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
    } else {
        grey = image;
    }
    return grey;
}

std::optional<QrReading> readQrCode(const cv::Mat& image, const QrTuning& tuning) {
    const cv::Mat grey = qrGrey(image);
    if (grey.empty()) {
        return std::nullopt;
    }
    const int longSide = std::max(grey.cols, grey.rows);
    if (tuning.reducedLongSide > 0 && longSide > tuning.reducedLongSide) {
        const double f = static_cast<double>(tuning.reducedLongSide) / longSide;
        cv::Mat reduced;
        cv::resize(grey, reduced, cv::Size(), f, f, cv::INTER_AREA);
        if (auto found = decodeQrOnce(reduced, false, static_cast<float>(1.0 / f))) {
            return found;
        }
    }
    // The harder scan needs no more than a few pixels per module: above this size it only costs time.
    if (tuning.harderLongSide > 0 && longSide > tuning.harderLongSide) {
        const double f = static_cast<double>(tuning.harderLongSide) / longSide;
        cv::Mat reduced;
        cv::resize(grey, reduced, cv::Size(), f, f, cv::INTER_AREA);
        return decodeQrOnce(reduced, true, static_cast<float>(1.0 / f));
    }
    return decodeQrOnce(grey, true, 1.0f);
}

} // namespace bubblescope::identity
