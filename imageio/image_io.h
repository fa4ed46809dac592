#pragma once
// Image decoding and encoding shared by the engine and the application's on-device reader.
// Decodes JPEG (libjpeg-turbo), PNG (libpng), WebP (libwebp), TIFF (libtiff) and BMP (stb) straight
// into cv::Mat without opencv_imgcodecs, applies the EXIF orientation, and writes JPEG/PNG.
// No Qt here: the engine links this without Qt.

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace imageio {

enum class ImageFormat { unknown, jpeg, png, webp, tiff, bmp, gif, pdf };

// The format named by a file's first bytes (at least 12 are needed to tell WebP).
ImageFormat sniffFormat(std::span<const std::uint8_t> head);
const char* formatName(ImageFormat format);

enum class DecodeError {
    none,
    unreadable,  // the file cannot be opened or read
    unsupported, // not a format we decode (GIF, PDF, unknown bytes)
    corrupt,     // the codec gave up (no usable header or data)
    tooLarge,    // the header claims more pixels than DecodeOptions::maxPixels
    damaged,     // the codec reported damaged or missing image data (a cut file, flipped bits): the
                 // pixels it would give are partly invented, and answers read from them are wrong
};

// The one pixel limit of every reader (the engine, the on-device reader, rendered PDF pages): a
// 600-dpi A4 scan has 35 megapixels, the largest phone photographs about 100. Checked from the
// header, before any pixel buffer exists, so a few kilobytes that claim 14000 x 14000 pixels cost
// nothing.
inline constexpr std::int64_t kMaxImagePixels = 120'000'000;

struct DecodeOptions {
    // Decode to one grey channel instead of BGR.
    bool grey = false;
    // JPEG only: the decoder may scale down by 2, 4 or 8 (DCT scaling, much faster) as long as the
    // upright long side stays at least minLongSide. 1 = always full size.
    int maxScaleDenominator = 1;
    int minLongSide = 0;
    // Turn the pixels upright according to the EXIF orientation tag (JPEG, and TIFF's own tag).
    bool applyExifOrientation = true;
    // Images whose header claims more pixels than this are refused before any pixel buffer exists.
    std::int64_t maxPixels = kMaxImagePixels;
    // TIFF only: the 0-based page (directory) to decode; a multi-page scan holds one sheet a page.
    int page = 0;
};

struct DecodedImage {
    cv::Mat pixels;      // CV_8UC1 (grey) or CV_8UC3 (BGR), upright when orientation applied
    int sourceWidth = 0; // full-resolution size of the stored image, upright
    int sourceHeight = 0;
    int scaleDenominator = 1; // 1, 2, 4 or 8: pixels = source / scaleDenominator (rounded up)
    int exifOrientation = 1;  // 1..8 as stored in the file (1 when absent)
    ImageFormat format = ImageFormat::unknown;
};

struct DecodeResult {
    std::optional<DecodedImage> image;
    DecodeError error = DecodeError::none;
    std::string message; // English detail for logs; callers map `error` to user texts
    explicit operator bool() const { return image.has_value(); }
};

DecodeResult decodeFile(const std::string& path, const DecodeOptions& options = {});
DecodeResult decodeMemory(std::span<const std::uint8_t> bytes, const DecodeOptions& options = {});

struct ImageInfo {
    ImageFormat format = ImageFormat::unknown;
    int width = 0; // as stored (before EXIF orientation)
    int height = 0;
    int exifOrientation = 1;
};
// Header-only look at a file: format, stored size and orientation, without decoding pixels.
// The size is known for JPEG, PNG, WebP, TIFF, BMP and GIF; std::nullopt when unreadable.
std::optional<ImageInfo> probeFile(const std::string& path);
std::optional<ImageInfo> probeMemory(std::span<const std::uint8_t> bytes);

// The number of pages of a TIFF (1 for every other format; 0 when the TIFF cannot be opened).
int pageCount(std::span<const std::uint8_t> bytes);

// Rotates/flips `pixels` so that an image stored with EXIF orientation `orientation` is upright.
cv::Mat applyOrientation(const cv::Mat& pixels, int orientation);

// Encoders: CV_8UC1 or CV_8UC3 (BGR). Return false (and fill *error) on failure, never throw. The
// writers also give the system's error number of a failed write in *errorNumber (ENOSPC for a full
// disk), 0 when the encoding itself failed.
bool encodeJpeg(const cv::Mat& pixels, int quality, std::vector<std::uint8_t>& out,
                std::string* error = nullptr);
bool writeJpeg(const std::string& path, const cv::Mat& pixels, int quality, std::string* error = nullptr,
               int* errorNumber = nullptr);
// A picture already split the way a 4:2:0 JPEG stores it: y (CV_8UC1) of the full size, cb and cr
// (CV_8UC1) of half the size rounded up. A drawing made straight on these planes is encoded without
// the colour conversion and chroma downsampling of a BGR picture, the larger part of its encode time.
struct YccPlanes {
    cv::Mat y, cb, cr;
    // Planes for a width x height picture, grey (cb = cr = 128). y is padded to even sides, as the
    // encoder reads whole chroma blocks; only width x height of it is encoded.
    static YccPlanes grey(int width, int height);
    int width = 0;
    int height = 0;
};
bool encodeJpeg(const YccPlanes& planes, int quality, std::vector<std::uint8_t>& out,
                std::string* error = nullptr);
bool writeJpeg(const std::string& path, const YccPlanes& planes, int quality, std::string* error = nullptr,
               int* errorNumber = nullptr);

bool encodePng(const cv::Mat& pixels, std::vector<std::uint8_t>& out, std::string* error = nullptr);
bool writePng(const std::string& path, const cv::Mat& pixels, std::string* error = nullptr, int* errorNumber = nullptr);

} // namespace imageio
