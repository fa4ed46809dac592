// Paper detection and flattening: the upright preview, the bright-box corner estimate, the
// axis-aligned crop and the choice of a writable output folder.

#include "omr_data/sources/mobile_omr/mobile_omr_files.h"
#include "omr_data/sources/mobile_omr/mobile_omr_processor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

using namespace mobile_omr;

namespace {

// Luminance as the reader measures it, on the channel values as decoded (BGR order in memory).
inline double luminanceOf(const cv::Vec3b& bgr) {
    return 0.299 * bgr[2] + 0.587 * bgr[1] + 0.114 * bgr[0];
}

// A sample brighter than this counts as paper.
constexpr double kPaperLuminance = 145.0;
// Fewer bright samples than this, or a bright box under a quarter of either side: no paper found.
constexpr int kMinimumBrightSamples = 40;
constexpr double kMinimumBoxFraction = 0.25;

CornerPairs defaultCorners() {
    return {{0.06, 0.08}, {0.94, 0.08}, {0.94, 0.92}, {0.06, 0.92}};
}

// Clamps in real numbers (so that any given corner, however far off, converts safely) and refuses
// an empty range the way the crop's arithmetic requires.
int clampedPixel(double value, double low, double high) {
    if (low > high) {
        throw std::invalid_argument(
            QStringLiteral("Kağıt köşeleri görselin kenarına çok yakın; düz görüntü kırpılamadı "
                           "(en az 10 piksel genişlik ve yükseklik gerekir).")
                .toStdString());
    }
    return static_cast<int>(std::clamp(value, low, high));
}

bool canWriteInto(const QString& folder) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return false;
    }
    // A name of its own per probe: workers probing the same folder at once must not delete each
    // other's probe and then wrongly give up on the folder.
    QFile probe(joinPath(folder, QStringLiteral(".velumo_probe_%1").arg(uniqueMicrosStamp())));
    if (!probe.open(QIODevice::WriteOnly)) {
        return false;
    }
    const bool written = probe.write("\0", 1) == 1 && probe.flush();
    probe.close();
    return probe.remove() && written;
}

} // namespace

cv::Mat MobileOmrProcessor::_previewOf(const cv::Mat& upright) {
    const int width = upright.cols;
    const int height = upright.rows;
    if (width <= kPreviewWidth) {
        return upright;
    }
    const int previewHeight =
        static_cast<int>(std::round(static_cast<double>(height) / width * kPreviewWidth));
    // Nearest-pixel sampling with exact integer source indices: target column x takes source column
    // floor(x * width / 1200), row y takes floor(y * height / h'). cv::resize's INTER_NEAREST scales
    // by a rounded real factor and picks other columns on many sizes, so it is not used here.
    std::vector<int> sourceColumn(kPreviewWidth);
    for (int x = 0; x < kPreviewWidth; ++x) {
        sourceColumn[x] = static_cast<int>(static_cast<std::int64_t>(x) * width / kPreviewWidth);
    }
    cv::Mat preview(previewHeight, kPreviewWidth, upright.type());
    const std::size_t pixelBytes = upright.elemSize();
    for (int y = 0; y < previewHeight; ++y) {
        const int sourceRow = static_cast<int>(static_cast<std::int64_t>(y) * height / previewHeight);
        const std::uint8_t* from = upright.ptr<std::uint8_t>(sourceRow);
        std::uint8_t* to = preview.ptr<std::uint8_t>(y);
        for (int x = 0; x < kPreviewWidth; ++x) {
            std::copy_n(from + sourceColumn[x] * pixelBytes, pixelBytes, to + x * pixelBytes);
        }
    }
    return preview;
}

CornerPairs MobileOmrProcessor::_estimatePaperCorners(const cv::Mat& image) {
    requireBgr(image);
    const int w = image.cols;
    const int h = image.rows;
    // About 80 samples across the shorter side, whatever the resolution.
    const int step = std::max(std::min(w, h) / 80, 4);
    int bright = 0;
    int minX = w, maxX = 0, minY = h, maxY = 0;
    for (int y = step; y < h - step; y += step) {
        const auto* row = image.ptr<cv::Vec3b>(y);
        for (int x = step; x < w - step; x += step) {
            if (luminanceOf(row[x]) > kPaperLuminance) {
                ++bright;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (bright < kMinimumBrightSamples || maxX - minX < kMinimumBoxFraction * w ||
        maxY - minY < kMinimumBoxFraction * h) {
        return defaultCorners();
    }
    // Keep the paper box plausible: it starts in the outer third and ends in the far third.
    const double left = std::clamp(static_cast<double>(minX) / w, 0.02, 0.35);
    const double right = std::clamp(static_cast<double>(maxX) / w, 0.65, 0.98);
    const double top = std::clamp(static_cast<double>(minY) / h, 0.02, 0.35);
    const double bottom = std::clamp(static_cast<double>(maxY) / h, 0.65, 0.98);
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

cv::Mat MobileOmrProcessor::_cropToCorners(const cv::Mat& image, const CornerPairs& corners) {
    double left = 1.0, right = 0.0, top = 1.0, bottom = 0.0;
    for (const CornerPair& corner : corners) {
        left = std::min(left, corner[0]);
        right = std::max(right, corner[0]);
        top = std::min(top, corner[1]);
        bottom = std::max(bottom, corner[1]);
    }
    const int w = image.cols;
    const int h = image.rows;
    // std::round rounds halves away from zero.
    const int x0 = clampedPixel(std::round(w * left), 0, w - 2);
    const int y0 = clampedPixel(std::round(h * top), 0, h - 2);
    const int cropWidth = clampedPixel(std::round((right - left) * w), 10, w - x0);
    const int cropHeight = clampedPixel(std::round((bottom - top) * h), 10, h - y0);
    return image(cv::Rect(x0, y0, cropWidth, cropHeight)).clone();
}

QString MobileOmrProcessor::_resolveWritableDir(const QString& cacheDir) {
    // Never the image's own folder: a scan must not write into the folder it reads (an exam office's
    // share, a read-only card), and a failed cache is the user's to know about.
    if (!canWriteInto(cacheDir)) {
        throw std::runtime_error(
            (QStringLiteral("Önbellek klasörüne yazılamadı: ") + QDir::toNativeSeparators(cacheDir))
                .toStdString());
    }
    return cacheDir;
}

MobileDetectionRecord MobileOmrProcessor::_detectPaperSync(const QString& cacheDir, const QString& imagePath,
                                                           const CornerPairs& corners) {
    const auto started = std::chrono::steady_clock::now();
    const cv::Mat preview = _previewOf(decodeUprightBgr(imagePath));

    const QString folder = _resolveWritableDir(cacheDir);
    const std::int64_t stamp = uniqueMicrosStamp();
    MobileDetectionRecord record;
    record.sourcePreviewPath = joinPath(folder, QStringLiteral("mob_src_%1.jpg").arg(stamp));
    writeJpegOrThrow(record.sourcePreviewPath, preview, kPreviewJpegQuality);

    if (corners.size() == 4) {
        record.corners = corners;
        record.cornersSource = QStringLiteral("manual");
    } else {
        record.corners = _estimatePaperCorners(preview);
        record.cornersSource = QStringLiteral("auto");
    }
    record.flatImagePath = joinPath(folder, QStringLiteral("mob_flat_%1.jpg").arg(stamp));
    writeJpegOrThrow(record.flatImagePath, _cropToCorners(preview, record.corners), kFlatJpegQuality);

    record.previewWidth = preview.cols;
    record.previewHeight = preview.rows;
    record.processingMs = clampedElapsedMs(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count());
    return record;
}
