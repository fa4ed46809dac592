#define ZX_USE_UTF8 1
#include "identity/qr_reading.h"

#include "identity/qr_finder_scan.h"

#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <cmath>
#include <functional>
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
    reading.mirrored = result.isMirrored();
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

cv::Rect qrCornerBox(cv::Size size, int corner, double share) {
    const int side = std::max(1, static_cast<int>(std::lround(share * std::min(size.width, size.height))));
    const int right = std::max(0, size.width - side), bottom = std::max(0, size.height - side);
    const std::array<cv::Point, 4> origins = {cv::Point{right, 0}, cv::Point{0, bottom}, cv::Point{0, 0},
                                              cv::Point{right, bottom}};
    const cv::Point origin = origins[static_cast<std::size_t>(std::clamp(corner, 0, 3))];
    return cv::Rect(origin, cv::Size(side, side)) & cv::Rect(cv::Point(), size);
}

namespace {

// `box` of `grey` reduced by the whole factor `k` (a box average: OpenCV's exact fast path needs the
// source to be a multiple of k), or the box itself.
cv::Mat reducedBy(const cv::Mat& grey, cv::Rect box, int k) {
    if (k <= 1) {
        return grey(box);
    }
    box.width -= box.width % k;
    box.height -= box.height % k;
    cv::Mat out;
    cv::resize(grey(box), out, cv::Size(box.width / k, box.height / k), 0, 0, cv::INTER_AREA);
    return out;
}

// A reading in a copy of `box` reduced by `k`, its corners taken back to the searched image (pixel
// centres: reduced pixel i covers source pixels k*i .. k*i + k - 1). With `scan`, zxing searches the copy
// only where it shows three finder patterns (a sheet without a code in that corner mostly shows none,
// and zxing's binarizer costs the same for every pixel).
std::optional<QrReading> readIn(const cv::Mat& grey, cv::Rect box, int k,
                                const FinderScanTuning* scan = nullptr) {
    if (box.width < 21 * k || box.height < 21 * k) {
        return std::nullopt; // smaller than the smallest code's 21 modules at a pixel each
    }
    const cv::Mat searched = reducedBy(grey, box, k);
    if (scan && !mayHoldQrCode(searched, *scan)) {
        return std::nullopt;
    }
    auto found = decodeQrOnce(searched, true);
    if (found) {
        const float f = static_cast<float>(k), half = 0.5f * static_cast<float>(k - 1);
        for (auto& p : found->corners) {
            p = p * f + cv::Point2f(half, half) + cv::Point2f(box.tl());
        }
    }
    return found;
}

// Whether a patch holds nearly nothing but two grey levels: a scan thresholded by the scanner
// (bilevel), as a PNG or TIFF stores it.
bool bilevel(const cv::Mat& patch) {
    std::array<int, 256> counts{};
    for (int y = 0; y < patch.rows; ++y) {
        const uchar* row = patch.ptr<uchar>(y);
        for (int x = 0; x < patch.cols; ++x) {
            ++counts[row[x]];
        }
    }
    std::partial_sort(counts.begin(), counts.begin() + 2, counts.end(), std::greater<>());
    return static_cast<double>(counts[0] + counts[1]) >= 0.95 * static_cast<double>(patch.total());
}

} // namespace

bool qrBilevelSheet(const cv::Mat& image, double cornerShare) {
    const cv::Mat grey = qrGrey(image);
    return !grey.empty() && bilevel(grey(qrCornerBox(grey.size(), 0, cornerShare)));
}

namespace {

// A bilevel scan's ragged module edges and speckle make zxing fail at full size; an area-averaged
// reduced copy of the whole sheet reads it (the averaging gives the edges back a grey ramp), and the
// page placement is tuned on the corners that copy gives, so such a sheet is searched that way.
std::optional<QrReading> readReducedBilevel(const cv::Mat& grey, int reducedLongSide) {
    const int longSide = std::max(grey.cols, grey.rows);
    if (reducedLongSide <= 0 || longSide <= reducedLongSide) {
        return std::nullopt;
    }
    const double f = static_cast<double>(reducedLongSide) / longSide;
    cv::Mat reduced;
    cv::resize(grey, reduced, cv::Size(), f, f, cv::INTER_AREA);
    return decodeQrOnce(reduced, false, static_cast<float>(1.0 / f));
}

// The whole image with the harder row scan. zxing's binarizer costs the same for every pixel whether
// a code is there or not, and on a sheet of another kind this search mostly finds nothing: the image
// is first brought down towards wholePixelsPerModule for a code of our module size,
// by no more than wholeMinScale: the module is reckoned as if the sheet filled the image, and a
// photo's paper often fills only part of it (its code then keeps two pixels a module or more). The
// image is also no larger than harderLongSide.
std::optional<QrReading> readWhole(const cv::Mat& grey, const QrTuning& tuning) {
    const int longSide = std::max(grey.cols, grey.rows);
    double f = 1.0;
    if (tuning.wholePixelsPerModule > 0) {
        const double pxPerModule = std::min(grey.cols, grey.rows) / tuning.shortSideMm * tuning.moduleMm;
        f = std::clamp(tuning.wholePixelsPerModule / std::max(0.1, pxPerModule), tuning.wholeMinScale, 1.0);
    }
    if (tuning.harderLongSide > 0) {
        f = std::min(f, static_cast<double>(tuning.harderLongSide) / longSide);
    }
    // Not worth a resampling for a few per cent fewer pixels.
    if (f > 0.9) {
        return readIn(grey, cv::Rect(cv::Point(), grey.size()), 1);
    }
    const cv::Size size(std::max(1, static_cast<int>(std::lround(grey.cols * f))),
                        std::max(1, static_cast<int>(std::lround(grey.rows * f))));
    if (size.width < 21 || size.height < 21) {
        return std::nullopt;
    }
    cv::Mat reduced;
    // Bilinear: at no less than wholeMinScale it still sees every module, and area averaging at a
    // fractional factor costs more than the whole zxing search it shortens.
    cv::resize(grey, reduced, size, 0, 0, cv::INTER_LINEAR);
    auto found = decodeQrOnce(reduced, true);
    if (found) {
        // Pixel centres: reduced pixel i covers source pixels i / s .. (i + 1) / s.
        const float sx = static_cast<float>(grey.cols) / static_cast<float>(size.width),
                    sy = static_cast<float>(grey.rows) / static_cast<float>(size.height);
        for (auto& p : found->corners) {
            p = cv::Point2f((p.x + 0.5f) * sx - 0.5f, (p.y + 0.5f) * sy - 0.5f);
        }
        // The page placement leans on the code's corners: they are read again at full size, in a box
        // around the code found (a small patch), and the reduced reading kept only where that fails.
        const cv::Rect code =
            cv::boundingRect(std::vector<cv::Point2f>(found->corners.begin(), found->corners.end()));
        const int margin = std::max(code.width, code.height) / 2 + 4;
        const cv::Rect box =
            cv::Rect(code.x - margin, code.y - margin, code.width + 2 * margin, code.height + 2 * margin) &
            cv::Rect(cv::Point(), grey.size());
        if (auto exact = readIn(grey, box, 1); exact && exact->text == found->text) {
            return exact;
        }
    }
    return found;
}

} // namespace

std::optional<QrReading> readQrCode(const cv::Mat& image, const QrTuning& tuning) {
    const cv::Mat grey = qrGrey(image);
    if (grey.empty()) {
        return std::nullopt;
    }
    if (tuning.cornerShare > 0) {
        if (bilevel(grey(qrCornerBox(grey.size(), 0, tuning.cornerShare)))) {
            if (auto found = readReducedBilevel(grey, tuning.bilevelLongSide)) {
                return found;
            }
        } else {
            const double pxPerModule = std::min(grey.cols, grey.rows) / tuning.shortSideMm * tuning.moduleMm;
            const int k =
                std::max(1, static_cast<int>(pxPerModule / std::max(0.5, tuning.cornerPixelsPerModule)));
            // The finder scan is made on a flat sheet's own corners (searched at full size), where our
            // code has at least finderScanMinModule px a module. A large image searched reduced is a
            // photo's decoded frame, whose paper may fill only part of it: its code can be far smaller
            // than the frame's size makes it, and is searched for by zxing alone.
            std::optional<FinderScanTuning> scan;
            if (tuning.finderScan && k == 1 && pxPerModule >= tuning.finderScanMinModule) {
                scan = tuning.finderScan;
                scan->minPatternPixels = std::max(
                    scan->minPatternPixels, static_cast<int>(7 * tuning.finderScanMinShare * pxPerModule));
            }
            for (int corner = 0; corner < 4; ++corner) {
                if (auto found = readIn(grey, qrCornerBox(grey.size(), corner, tuning.cornerShare), k,
                                        scan ? &*scan : nullptr)) {
                    return found;
                }
            }
        }
    }
    return readWhole(grey, tuning);
}

} // namespace bubblescope::identity
