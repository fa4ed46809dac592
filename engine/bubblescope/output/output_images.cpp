/*
 * Turns pictures into JPEG files and hands back either a path or a message. Both kinds of picture
 * go through one template, which reserves a name, encodes into that file and deletes it on
 * failure. The overlay is drawn first and then takes the same route.
 */
#include "bubblescope/output/output_images.h"

#include "bubblescope/output/output_files.h"
#include "bubblescope/output/overlay.h"

#include <cerrno>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <system_error>

namespace bubblescope {
namespace {

// `image` is a cv::Mat or imageio::YccPlanes.
template <typename Picture>
Written writeAnyImage(const std::string& dir, const std::string& prefix, const Picture& image, int quality) {
    const auto path = reserveImagePath(dir, prefix, "jpg");
    if (!path) {
        return {{}, "Çıktı klasörüne yazılamıyor: " + dir};
    }
    std::string detail;
    int failure = 0;
    if (!imageio::writeJpeg(*path, image, quality, &detail, &failure)) {
        std::error_code ec;
        // The reservation has already put an empty file there, so it must go even if encoding
        // never began. The removal's own error is dropped, leaving the write failure as the one
        // reported.
        std::filesystem::remove(*path, ec);
        return {{}, imageWriteFailure(*path, failure)};
    }
    return {*path, {}};
}

} // namespace

void removeWritten(const Written& written) {
    if (!written.path.empty()) {
        std::error_code ec;
        std::filesystem::remove(written.path, ec);
    }
}

std::string imageWriteFailure(const std::string& path, int errorNumber) {
    // A used-up quota (EDQUOT) counts as a full disk. An error number of 0, the caller's starting
    // value, falls through to the general message.
    if (errorNumber == ENOSPC || errorNumber == EDQUOT) {
        return "Diskte yer kalmadı: " + path;
    }
    return "Görsel kaydedilemedi: " + path;
}

Written writeImage(const std::string& dir, const std::string& prefix, const cv::Mat& image, int quality) {
    return writeAnyImage(dir, prefix, image, quality);
}

Written writeImage(const std::string& dir, const std::string& prefix, const imageio::YccPlanes& image,
                   int quality) {
    return writeAnyImage(dir, prefix, image, quality);
}

cv::Mat shownCopy(const cv::Mat& image, int longSide) {
    const cv::Size size = shownSize(image.size(), longSide);
    // With no change of size the returned Mat shares its pixels with `image`, so drawing on the
    // result would alter the original too.
    if (size == image.size()) {
        return image;
    }
    cv::Mat shown;
    cv::resize(image, shown, size, 0, 0, cv::INTER_LINEAR);
    return shown;
}

Written writeOverlay(const std::string& dir, const cv::Mat& flat, const AnswerReading& reading,
                     const EngineOptions& options) {
    if (flat.type() == CV_8UC1) {
        return writeImage(dir, "bubblescope_overlay",
                          drawOverlayPlanes(flat, reading, options.overlayLongSide), options.jpegQuality);
    }
    return writeImage(dir, "bubblescope_overlay", drawOverlay(flat, reading), options.jpegQuality);
}

} // namespace bubblescope
