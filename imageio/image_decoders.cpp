// Format decoders. Every decoder checks the header's pixel count against the limit before it
// allocates, so a file that claims 50000 x 50000 pixels is refused in microseconds.

#include <cstring>
#include <memory>

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <opencv2/imgproc.hpp>

#include "imageio/image_codecs.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace imageio::detail {

namespace {

struct TjHandle {
    tjhandle handle = tjInitDecompress();
    ~TjHandle() {
        if (handle) {
            tjDestroy(handle);
        }
    }
};

int chooseScaleDenominator(int width, int height, const DecodeOptions& options) {
    const int longSide = std::max(width, height);
    for (int d : {8, 4, 2}) {
        if (d <= options.maxScaleDenominator && (longSide + d - 1) / d >= options.minLongSide) {
            return d;
        }
    }
    return 1;
}

DecodedImage makeImage(cv::Mat pixels, int width, int height, int orientation = 1) {
    DecodedImage image;
    image.pixels = std::move(pixels);
    image.sourceWidth = width;
    image.sourceHeight = height;
    image.exifOrientation = orientation;
    return image;
}

DecodeResult success(DecodedImage image) {
    DecodeResult result;
    result.image = std::move(image);
    return result;
}

// CMYK / YCCK JPEGs (some scanner software writes them) cannot be converted to RGB by TurboJPEG.
// Adobe writes them inverted, which is what libjpeg hands us.
cv::Mat cmykToBgr(const cv::Mat& cmyk) {
    cv::Mat bgr(cmyk.rows, cmyk.cols, CV_8UC3);
    for (int y = 0; y < cmyk.rows; ++y) {
        const auto* in = cmyk.ptr<std::uint8_t>(y);
        auto* out = bgr.ptr<std::uint8_t>(y);
        for (int x = 0; x < cmyk.cols; ++x, in += 4, out += 3) {
            const int k = in[3];
            out[0] = static_cast<std::uint8_t>(in[2] * k / 255);
            out[1] = static_cast<std::uint8_t>(in[1] * k / 255);
            out[2] = static_cast<std::uint8_t>(in[0] * k / 255);
        }
    }
    return bgr;
}

cv::Mat toRequestedChannels(cv::Mat bgr, const DecodeOptions& options) {
    if (!options.grey || bgr.channels() == 1) {
        return bgr;
    }
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

}  // namespace

bool jpegWarningMeansDamagedData(const std::string& warning) {
    if (warning.find("Premature end") != std::string::npos ||
        warning.find("premature end") != std::string::npos) {
        return true;
    }
    if (warning.rfind("Corrupt JPEG data", 0) != 0) {
        return false;
    }
    // "Corrupt JPEG data: N extraneous bytes before marker 0xXX": harmless between header segments,
    // but before the end of image (0xd9) or a restart marker (0xd0..0xd7) it means the entropy-coded
    // data did not decode to the length it has.
    const std::string extraneous = "extraneous bytes before marker 0x";
    const auto at = warning.find(extraneous);
    if (at == std::string::npos) {
        return true; // bad Huffman or arithmetic code, a marker where a restart should be, a bad ICC
    }
    const std::string marker = warning.substr(at + extraneous.size(), 2);
    return marker == "d9" || (marker.size() == 2 && marker[0] == 'd' && marker[1] >= '0' && marker[1] <= '7');
}

std::optional<ImageInfo> probeJpeg(std::span<const std::uint8_t> bytes) {
    TjHandle tj;
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (!tj.handle || tjDecompressHeader3(tj.handle, bytes.data(), static_cast<unsigned long>(bytes.size()),
                                          &width, &height, &subsamp, &colorspace) != 0) {
        return std::nullopt;
    }
    return ImageInfo{ImageFormat::jpeg, width, height, jpegExifOrientation(bytes)};
}

DecodeResult decodeJpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    TjHandle tj;
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (!tj.handle || tjDecompressHeader3(tj.handle, bytes.data(), static_cast<unsigned long>(bytes.size()),
                                          &width, &height, &subsamp, &colorspace) != 0) {
        return failure(DecodeError::corrupt, std::string("jpeg header: ") + tjGetErrorStr2(tj.handle));
    }
    if (auto bad = sizeFailure(width, height, options, "jpeg")) {
        return *bad;
    }
    const int d = chooseScaleDenominator(width, height, options);
    const int outW = TJSCALED(width, (tjscalingfactor{1, d}));
    const int outH = TJSCALED(height, (tjscalingfactor{1, d}));
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    int pixelFormat = TJPF_BGR;
    int type = CV_8UC3;
    if (cmyk) {
        pixelFormat = TJPF_CMYK;
        type = CV_8UC4;
    } else if (options.grey || colorspace == TJCS_GRAY) {
        pixelFormat = TJPF_GRAY;
        type = CV_8UC1;
    }
    cv::Mat pixels(outH, outW, type);
    const int rc = tjDecompress2(tj.handle, bytes.data(), static_cast<unsigned long>(bytes.size()), pixels.data,
                                 outW, static_cast<int>(pixels.step), outH, pixelFormat, TJFLAG_ACCURATEDCT);
    // A warning about the scan data means the decoder guessed: a cut file's missing rows come out
    // grey (read as blank answers), flipped bits shift whole blocks (read as other answers). Such a
    // file is refused. Other warnings (an unknown JFIF revision, bytes between header segments as
    // some cameras write them) keep the pixels.
    if (rc != 0) {
        const std::string why = tjGetErrorStr2(tj.handle);
        if (tjGetErrorCode(tj.handle) == TJERR_FATAL) {
            return failure(DecodeError::corrupt, "jpeg: " + why);
        }
        if (jpegWarningMeansDamagedData(why)) {
            return failure(DecodeError::damaged, "jpeg: " + why);
        }
    }
    if (cmyk) {
        pixels = toRequestedChannels(cmykToBgr(pixels), options);
    } else if (!options.grey && pixels.channels() == 1) {
        cv::cvtColor(pixels, pixels, cv::COLOR_GRAY2BGR);
    }
    DecodedImage image = makeImage(std::move(pixels), width, height, jpegExifOrientation(bytes));
    image.scaleDenominator = d;
    return success(std::move(image));
}

std::optional<ImageInfo> probePng(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 24) {
        return std::nullopt;
    }
    auto be32 = [&](std::size_t at) {
        return static_cast<int>((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]);
    };
    return ImageInfo{ImageFormat::png, be32(16), be32(20), 1};
}

DecodeResult decodePng(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    // The size in IHDR is checked before libpng sees the file, whatever else is wrong with it.
    if (auto info = probePng(bytes)) {
        if (auto bad = sizeFailure(info->width, info->height, options, "png")) {
            return *bad;
        }
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        return failure(DecodeError::corrupt, std::string("png: ") + png.message);
    }
    if (auto bad = sizeFailure(png.width, png.height, options, "png")) {
        png_image_free(&png);
        return *bad;
    }
    const bool grey = options.grey || (png.format & PNG_FORMAT_FLAG_COLOR) == 0;
    png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_BGR;
    cv::Mat pixels(static_cast<int>(png.height), static_cast<int>(png.width), grey ? CV_8UC1 : CV_8UC3);
    // Transparent pixels are composed onto white: a scanned page with an alpha channel is paper.
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&png, &white, pixels.data, static_cast<png_int_32>(pixels.step), nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        return failure(DecodeError::corrupt, "png: " + message);
    }
    if (!options.grey && pixels.channels() == 1) {
        cv::cvtColor(pixels, pixels, cv::COLOR_GRAY2BGR);
    }
    return success(makeImage(std::move(pixels), pixels.cols, pixels.rows));
}

std::optional<ImageInfo> probeWebp(std::span<const std::uint8_t> bytes) {
    int width = 0, height = 0;
    if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) {
        return std::nullopt;
    }
    return ImageInfo{ImageFormat::webp, width, height, 1};
}

DecodeResult decodeWebp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    int width = 0, height = 0;
    if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) {
        return failure(DecodeError::corrupt, "webp header");
    }
    if (auto bad = sizeFailure(width, height, options, "webp")) {
        return *bad;
    }
    cv::Mat bgr(height, width, CV_8UC3);
    if (!WebPDecodeBGRInto(bytes.data(), bytes.size(), bgr.data, bgr.step * bgr.rows, static_cast<int>(bgr.step))) {
        return failure(DecodeError::corrupt, "webp data");
    }
    return success(makeImage(toRequestedChannels(std::move(bgr), options), width, height));
}

namespace {

// libtiff reads through callbacks; this serves them from memory.
struct TiffMemory {
    std::span<const std::uint8_t> bytes;
    toff_t pos = 0;
};

tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t size) {
    auto* m = static_cast<TiffMemory*>(h);
    if (m->pos >= m->bytes.size()) {
        return 0;
    }
    const auto n = std::min<toff_t>(static_cast<toff_t>(size), m->bytes.size() - m->pos);
    std::memcpy(buf, m->bytes.data() + m->pos, n);
    m->pos += n;
    return static_cast<tsize_t>(n);
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffMemory*>(h);
    toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes.size() : 0;
    m->pos = base + off;
    return m->pos;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes.size(); }
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

struct TiffHandle {
    TiffMemory memory;
    TIFF* tif = nullptr;
    explicit TiffHandle(std::span<const std::uint8_t> bytes) : memory{bytes} {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        tif = TIFFClientOpen("memory", "rm", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                             tiffUnmap);
    }
    ~TiffHandle() {
        if (tif) {
            TIFFClose(tif);
        }
    }
};

}  // namespace

std::optional<ImageInfo> probeTiff(std::span<const std::uint8_t> bytes) {
    TiffHandle t(bytes);
    if (!t.tif) {
        return std::nullopt;
    }
    uint32_t width = 0, height = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(t.tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t.tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(t.tif, TIFFTAG_ORIENTATION, &orientation);
    return ImageInfo{ImageFormat::tiff, static_cast<int>(width), static_cast<int>(height), orientation};
}

int tiffPageCount(std::span<const std::uint8_t> bytes) {
    TiffHandle t(bytes);
    return t.tif ? static_cast<int>(TIFFNumberOfDirectories(t.tif)) : 0;
}

namespace {

// The orientation to ask libtiff's RGBA reader for so that it hands back the raster as stored.
// It mirrors on its own for 2-4 but treats the transposed orientations 5-8 as their un-transposed
// twins (6 as 2, 7 as 3, 8 as 4) and flips them; asking for the twin undoes that flip, and the
// transposition is then applied like an EXIF orientation.
uint16_t storedRasterRequest(uint16_t orientation) {
    switch (orientation) {
    case ORIENTATION_RIGHTTOP:
        return ORIENTATION_TOPRIGHT;
    case ORIENTATION_RIGHTBOT:
        return ORIENTATION_BOTRIGHT;
    case ORIENTATION_LEFTBOT:
        return ORIENTATION_BOTLEFT;
    default:
        return ORIENTATION_TOPLEFT;
    }
}

// The RGBA raster turned into BGR (or grey) inside its own buffer, row by row through a one-row
// buffer: a second full-size image beside it would nearly double what a large scan takes (a
// 120-megapixel page: 480 MB of RGBA, then 360 MB more of BGR). Row r's result lands before row r+1's
// RGBA begins, so no row is overwritten before it was read. The conversion is OpenCV's own, pixel for
// pixel the same as converting the whole raster at once.
cv::Mat packedInPlace(cv::Mat& rgba, bool grey) {
    const int width = rgba.cols;
    const int height = rgba.rows;
    const int channels = grey ? 1 : 3;
    cv::Mat bytes = rgba.reshape(1, 1); // the raster's buffer as one row of bytes, shared
    cv::Mat row(1, width, grey ? CV_8UC1 : CV_8UC3);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    for (int r = 0; r < height; ++r) {
        cv::cvtColor(rgba.row(r), row, grey ? cv::COLOR_RGBA2GRAY : cv::COLOR_RGBA2BGR);
        std::memcpy(bytes.data + static_cast<std::size_t>(r) * rowBytes, row.data, rowBytes);
    }
    return bytes.colRange(0, static_cast<int>(rowBytes) * height).reshape(channels, height);
}

}  // namespace

DecodeResult decodeTiff(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    TiffHandle t(bytes);
    if (!t.tif) {
        return failure(DecodeError::corrupt, "tiff header");
    }
    if (options.page < 0 || !TIFFSetDirectory(t.tif, static_cast<tdir_t>(options.page))) {
        return failure(DecodeError::corrupt, "tiff page " + std::to_string(options.page) + " missing");
    }
    uint32_t width = 0, height = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(t.tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t.tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(t.tif, TIFFTAG_ORIENTATION, &orientation);
    if (auto bad = sizeFailure(width, height, options, "tiff")) {
        return *bad;
    }
    // The RGBA interface handles every photometric (bilevel fax scans, palette, grey, RGB, YCbCr) and
    // the mirrored orientations 1-4; the transposed ones (5-8) are read as stored and turned
    // afterwards like EXIF.
    cv::Mat rgba(static_cast<int>(height), static_cast<int>(width), CV_8UC4);
    // stop_on_error: a strip or tile that does not decode fails the image; otherwise libtiff leaves
    // its rows empty and they would read as blank answers.
    const uint16_t request = orientation >= 5 && orientation <= 8 ? storedRasterRequest(orientation)
                                                                   : static_cast<uint16_t>(ORIENTATION_TOPLEFT);
    if (!TIFFReadRGBAImageOriented(t.tif, width, height, reinterpret_cast<uint32_t*>(rgba.data), request, 1)) {
        return failure(DecodeError::damaged, "tiff data");
    }
    cv::Mat pixels = packedInPlace(rgba, options.grey);
    const int remaining = orientation >= 5 && orientation <= 8 ? orientation : 1;
    return success(makeImage(std::move(pixels), static_cast<int>(width), static_cast<int>(height), remaining));
}

std::optional<ImageInfo> probeBmp(std::span<const std::uint8_t> bytes) {
    int width = 0, height = 0, comp = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &comp)) {
        return std::nullopt;
    }
    return ImageInfo{ImageFormat::bmp, width, height, 1};
}

DecodeResult decodeBmp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    int width = 0, height = 0, comp = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &comp)) {
        return failure(DecodeError::corrupt, "bmp header");
    }
    if (auto bad = sizeFailure(width, height, options, "bmp")) {
        return *bad;
    }
    const int channels = options.grey ? 1 : 3;
    std::unique_ptr<stbi_uc, void (*)(void*)> data(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &comp, channels),
        stbi_image_free);
    if (!data) {
        return failure(DecodeError::corrupt, std::string("bmp: ") + stbi_failure_reason());
    }
    cv::Mat pixels(height, width, channels == 1 ? CV_8UC1 : CV_8UC3, data.get());
    cv::Mat owned;
    if (channels == 3) {
        cv::cvtColor(pixels, owned, cv::COLOR_RGB2BGR);
    } else {
        owned = pixels.clone();
    }
    return success(makeImage(std::move(owned), width, height));
}

std::optional<ImageInfo> probeGif(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 10) {
        return std::nullopt;
    }
    return ImageInfo{ImageFormat::gif, bytes[6] | (bytes[7] << 8), bytes[8] | (bytes[9] << 8), 1};
}

}  // namespace imageio::detail
