#pragma once
// File handling of the on-device reader: decoding through the shared imageio module, the JPEG
// files it leaves in its output folder, and the time stamps that keep their names apart.

#include "imageio/image_io.h"

#include <QString>
#include <cstdint>
#include <opencv2/core.hpp>

namespace mobile_omr {

// Microseconds since the epoch, strictly increasing across every thread of the process. Several
// workers name files in one folder at the same time; two of them reading the clock within the same
// microsecond would otherwise write over each other's images.
std::int64_t uniqueMicrosStamp();

// Decodes the image at path, upright by its EXIF orientation, as 8-bit BGR.
// A file that cannot be read throws std::runtime_error (a file-system failure); bytes no codec
// can decode throw SingleImageScanException "Görsel çözümlenemedi".
cv::Mat decodeUprightBgr(const QString& path);
// The readers' sentence for bytes the decoder refused: damaged, over the pixel limit, or no image.
QString decodeFailureMessage(imageio::DecodeError error);

// The pixel steps read three 8-bit channels; anything else would be read out of bounds.
// Throws std::invalid_argument for a non-empty image of another type.
void requireBgr(const cv::Mat& image);

// Creates a new, empty file at path that only its owner may read and write. Fails when anything
// already has that name, so that nothing planted there is ever written through or read back.
bool createPrivateFile(const QString& path);

// Writes pixels as a new JPEG file (created as createPrivateFile does) at the given quality; throws
// std::runtime_error when that fails, and leaves no partial file behind.
void writeJpegOrThrow(const QString& path, const cv::Mat& pixels, int quality);

// folder joined with name, in the platform's separators.
QString joinPath(const QString& folder, const QString& name);

// Milliseconds since start, clamped to 1 .. 99999 as every reading record reports them.
int clampedElapsedMs(std::int64_t elapsedMs);

} // namespace mobile_omr
