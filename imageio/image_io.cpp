/*
 * Recognises an image by its first bytes and routes it to the matching codec, either to decode its
 * pixels or to probe its header. The file variants read everything into memory and then call the
 * memory variants, so both give the same answers. After a successful decode the format is filled
 * in and the pixels are turned upright if the options ask for it. Failures come back as values: an
 * error code with a text from decoding, an empty optional from probing.
 */
#include "imageio/image_io.h"

#include "imageio/image_codecs.h"

#include <cstdio>
#include <opencv2/core.hpp>
#include <sys/stat.h>

namespace imageio {

namespace detail {

DecodeResult failure(DecodeError error, std::string message) {
    DecodeResult result;
    result.error = error;
    result.message = std::move(message);
    return result;
}

// An empty optional means the size is acceptable and the codec may go on. The limit itself still
// passes: with the default of 120,000,000, 12000 x 10000 is accepted and 12001 x 10000 is refused.
// The product is taken in 64 bits, as 70000 x 70000 would not fit in 32.
std::optional<DecodeResult> sizeFailure(std::int64_t width, std::int64_t height, const DecodeOptions& options,
                                        const char* format) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0) {
        return failure(DecodeError::corrupt, std::string(format) + " header gives no size (" + size + ")");
    }
    if (width * height > options.maxPixels) {
        return failure(DecodeError::tooLarge, std::string(format) + " too large: " + size);
    }
    return std::nullopt;
}

} // namespace detail

namespace {

bool startsWith(std::span<const std::uint8_t> head, std::initializer_list<int> magic, std::size_t at = 0) {
    // Input shorter than the signature simply does not match, so empty or cut-off data ends as
    // unknown instead of being read past its end.
    if (head.size() < at + magic.size()) {
        return false;
    }
    std::size_t i = at;
    for (int byte : magic) {
        if (head[i++] != static_cast<std::uint8_t>(byte)) {
            return false;
        }
    }
    return true;
}

// One read into a buffer sized from the file's length (a stream iterator copies byte by byte, a few
// milliseconds on a camera photo). The length is only a first guess: a file still being written grows.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return std::nullopt;
    }
    struct stat info {};
    const bool sized = ::fstat(::fileno(file), &info) == 0 && info.st_size > 0;
    // The one spare byte lets the first read come back short and prove the end of the file. For
    // 1000 bytes the buffer holds 1001, fread returns 1000 and the loop stops without growing.
    // When no length is known, reading starts with 65536 bytes.
    std::vector<std::uint8_t> bytes(sized ? static_cast<std::size_t>(info.st_size) + 1
                                          : std::size_t{1} << 16);
    std::size_t filled = 0;
    while (true) {
        filled += std::fread(bytes.data() + filled, 1, bytes.size() - filled, file);
        // A completely filled buffer may mean more data is waiting, so only a short count or an
        // error ends the loop; otherwise the buffer doubles and reading goes on behind the bytes
        // already there.
        if (filled < bytes.size() || std::ferror(file)) {
            break;
        }
        bytes.resize(bytes.size() * 2);
    }
    // Must be asked before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return std::nullopt;
    }
    // Drops the unused tail. An empty file yields an empty vector, not a failure, and is later
    // reported as an unknown format.
    bytes.resize(filled);
    return bytes;
}

} // namespace

ImageFormat sniffFormat(std::span<const std::uint8_t> head) {
    if (startsWith(head, {0xFF, 0xD8, 0xFF})) {
        return ImageFormat::jpeg;
    }
    if (startsWith(head, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        return ImageFormat::png;
    }
    // RIFF is a container shared with other formats such as WAV, so the name at offset 8 has to
    // match too.
    if (startsWith(head, {'R', 'I', 'F', 'F'}) && startsWith(head, {'W', 'E', 'B', 'P'}, 8)) {
        return ImageFormat::webp;
    }
    // The two TIFF byte orders: II stores the number 42 low byte first, MM high byte first.
    if (startsWith(head, {'I', 'I', 0x2A, 0x00}) || startsWith(head, {'M', 'M', 0x00, 0x2A})) {
        return ImageFormat::tiff;
    }
    // Two letters alone are weak evidence, as plain text can begin with them, so a minimum length
    // is asked for as well.
    if (startsWith(head, {'B', 'M'}) && head.size() >= 26) {
        return ImageFormat::bmp;
    }
    if (startsWith(head, {'G', 'I', 'F', '8'})) {
        return ImageFormat::gif;
    }
    if (startsWith(head, {'%', 'P', 'D', 'F', '-'})) {
        return ImageFormat::pdf;
    }
    return ImageFormat::unknown;
}

const char* formatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg:
        return "jpeg";
    case ImageFormat::png:
        return "png";
    case ImageFormat::webp:
        return "webp";
    case ImageFormat::tiff:
        return "tiff";
    case ImageFormat::bmp:
        return "bmp";
    case ImageFormat::gif:
        return "gif";
    case ImageFormat::pdf:
        return "pdf";
    case ImageFormat::unknown:
        break;
    }
    return "unknown";
}

// Values 5 to 8 exchange rows and columns; 2 to 4 keep the shape. For 1 or an unlisted value the
// result shares its pixel data with the input, so writing to one changes the other.
cv::Mat applyOrientation(const cv::Mat& pixels, int orientation) {
    cv::Mat out;
    switch (orientation) {
    case 2:
        cv::flip(pixels, out, 1);
        return out;
    case 3:
        cv::rotate(pixels, out, cv::ROTATE_180);
        return out;
    case 4:
        cv::flip(pixels, out, 0);
        return out;
    case 5:
        cv::transpose(pixels, out);
        return out;
    case 6:
        cv::rotate(pixels, out, cv::ROTATE_90_CLOCKWISE);
        return out;
    case 7: {
        // A transpose followed by a flip on both axes mirrors the picture across its other
        // diagonal, the counterpart of case 5.
        cv::Mat t;
        cv::transpose(pixels, t);
        cv::flip(t, out, -1);
        return out;
    }
    case 8:
        cv::rotate(pixels, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        return out;
    default:
        return pixels;
    }
}

DecodeResult decodeMemory(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
    const ImageFormat format = sniffFormat(bytes);
    DecodeResult result;
    switch (format) {
    case ImageFormat::jpeg:
        result = detail::decodeJpeg(bytes, options);
        break;
    case ImageFormat::png:
        result = detail::decodePng(bytes, options);
        break;
    case ImageFormat::webp:
        result = detail::decodeWebp(bytes, options);
        break;
    case ImageFormat::tiff:
        result = detail::decodeTiff(bytes, options);
        break;
    case ImageFormat::bmp:
        result = detail::decodeBmp(bytes, options);
        break;
    // GIF and PDF are recognised but not decoded, so they end here with unknown data, and the
    // message gives the name that was found.
    default:
        return detail::failure(DecodeError::unsupported,
                               std::string("not a decodable image (") + formatName(format) + ")");
    }
    if (!result.image) {
        return result;
    }
    DecodedImage& image = *result.image;
    image.format = format;
    // Orientation 1 is already upright, so the pixels are left alone.
    if (options.applyExifOrientation && image.exifOrientation != 1) {
        image.pixels = applyOrientation(image.pixels, image.exifOrientation);
        // These orientations turn the picture on its side, so the source size must follow: a
        // stored 4000 x 3000 photo with orientation 6 is reported as 3000 x 4000. exifOrientation
        // keeps the stored value, so callers must not apply it a second time.
        if (image.exifOrientation >= 5) {
            std::swap(image.sourceWidth, image.sourceHeight);
        }
    }
    return result;
}

DecodeResult decodeFile(const std::string& path, const DecodeOptions& options) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        return detail::failure(DecodeError::unreadable, "cannot read " + path);
    }
    return decodeMemory(*bytes, options);
}

// Data that is not TIFF counts as one page, even when its format is unknown.
int pageCount(std::span<const std::uint8_t> bytes) {
    return sniffFormat(bytes) == ImageFormat::tiff ? detail::tiffPageCount(bytes) : 1;
}

std::optional<ImageInfo> probeMemory(std::span<const std::uint8_t> bytes) {
    switch (sniffFormat(bytes)) {
    case ImageFormat::jpeg:
        return detail::probeJpeg(bytes);
    case ImageFormat::png:
        return detail::probePng(bytes);
    case ImageFormat::webp:
        return detail::probeWebp(bytes);
    case ImageFormat::tiff:
        return detail::probeTiff(bytes);
    case ImageFormat::bmp:
        return detail::probeBmp(bytes);
    case ImageFormat::gif:
        return detail::probeGif(bytes);
    case ImageFormat::pdf:
        // A PDF is only named: its size stays 0 x 0, so callers must check the format before using
        // the dimensions.
        return ImageInfo{ImageFormat::pdf, 0, 0, 1};
    case ImageFormat::unknown:
        break;
    }
    return std::nullopt;
}

// Reads the whole file even though only header facts are returned. An empty result can mean an
// unreadable file, an unknown format or a probe that found nothing.
std::optional<ImageInfo> probeFile(const std::string& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    return probeMemory(*bytes);
}

} // namespace imageio
