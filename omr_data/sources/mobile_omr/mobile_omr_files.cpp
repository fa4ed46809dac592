/*
 * Gives the reader's steps their image input and output: decoding to three-channel pixels,
 * creating and writing JPEG files, and the stamps that go into file names. Decode errors are split
 * in two, file-system failures as std::runtime_error and refused image bytes as
 * SingleImageScanException. Writing first claims the name with an empty private file, then lets
 * imageio fill it. The last stamp given out is the only state kept between calls, shared by all
 * threads.
 */
#include "omr_data/sources/mobile_omr/mobile_omr_files.h"

#include "imageio/image_io.h"
#include "omr_domain/failures/single_image_scan_exception.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace mobile_omr {

namespace {

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::runtime_error fileSystemError(const QString& sentence, const QString& path) {
    return std::runtime_error(
        (sentence + QStringLiteral(": ") + QDir::toNativeSeparators(path)).toStdString());
}

} // namespace

std::int64_t uniqueMicrosStamp() {
    static std::atomic<std::int64_t> last{0};
    const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    std::int64_t previous = last.load();
    // Takes the clock unless it has not passed the last stamp: with last = 1000, a clock of 1000
    // or 990 gives 1001, and a clock of 1005 gives 1005.
    std::int64_t stamp = std::max(now, previous + 1);
    // A failed exchange reloads previous with the current last value, so the stamp must be worked
    // out again before the next try.
    while (!last.compare_exchange_weak(previous, stamp)) {
        stamp = std::max(now, previous + 1);
    }
    return stamp;
}

QString decodeFailureMessage(imageio::DecodeError error) {
    switch (error) {
    case imageio::DecodeError::damaged:
        return SingleImageScanException::damagedImageMessage();
    case imageio::DecodeError::tooLarge:
        return SingleImageScanException::tooLargeImageMessage(imageio::kMaxImagePixels / 1'000'000);
    default:
        return SingleImageScanException::undecodableImageMessage();
    }
}

cv::Mat decodeUprightBgr(const QString& path) {
    const imageio::DecodeResult decoded =
        imageio::decodeFile(localPath(path), {.applyExifOrientation = true});
    if (!decoded) {
        if (decoded.error == imageio::DecodeError::unreadable) {
            throw fileSystemError(QStringLiteral("Görsel dosyası okunamadı"), path);
        }
        throw SingleImageScanException(decodeFailureMessage(decoded.error));
    }
    const cv::Mat& pixels = decoded.image->pixels;
    if (pixels.channels() == 3) {
        return pixels;
    }
    // Grey scans: the luminance rule is written for three channels, and R = G = B keeps it exact.
    cv::Mat bgr;
    cv::cvtColor(pixels, bgr, pixels.channels() == 4 ? cv::COLOR_BGRA2BGR : cv::COLOR_GRAY2BGR);
    return bgr;
}

void requireBgr(const cv::Mat& image) {
    if (!image.empty() && image.type() != CV_8UC3) {
        throw std::invalid_argument("mobile_omr: expected an 8-bit BGR image");
    }
}

bool createPrivateFile(const QString& path) {
    QFile file(path);
    // NewOnly is O_EXCL: an existing file or link of that name makes the open fail.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
}

void writeJpegOrThrow(const QString& path, const cv::Mat& pixels, int quality) {
    // When creation fails, nothing is removed, since a file of that name may belong to someone
    // else.
    if (!createPrivateFile(path)) {
        throw fileSystemError(QStringLiteral("Görsel yazılamadı"), path);
    }
    std::string detail;
    if (!imageio::writeJpeg(localPath(path), pixels, quality, &detail)) {
        // This call created the file, so deleting it after a failed write is its own cleanup.
        QFile::remove(path);
        throw fileSystemError(QStringLiteral("Görsel yazılamadı"), path);
    }
}

QString joinPath(const QString& folder, const QString& name) {
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

int clampedElapsedMs(std::int64_t elapsedMs) {
    // Clamping in 64 bits comes before the cast, so a huge value cannot wrap; 0 ms is reported as
    // 1.
    return static_cast<int>(std::clamp<std::int64_t>(elapsedMs, 1, 99999));
}

} // namespace mobile_omr
