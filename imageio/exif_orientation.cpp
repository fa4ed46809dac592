// Reads the orientation tag (0x0112) from a JPEG's EXIF segment. Phones store photos in sensor
// orientation and only record how to turn them; a sheet photographed in portrait arrives sideways
// without this.

#include "imageio/image_codecs.h"

namespace imageio::detail {

namespace {

struct TiffReader {
    std::span<const std::uint8_t> data;
    bool bigEndian = false;

    bool has(std::size_t at, std::size_t n) const { return at <= data.size() && n <= data.size() - at; }
    unsigned u16(std::size_t at) const {
        return bigEndian ? (data[at] << 8) | data[at + 1] : data[at] | (data[at + 1] << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        return bigEndian ? (std::uint32_t(data[at]) << 24) | (data[at + 1] << 16) | (data[at + 2] << 8) | data[at + 3]
                         : data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (std::uint32_t(data[at + 3]) << 24);
    }
};

int orientationFromTiff(std::span<const std::uint8_t> tiff) {
    TiffReader r{tiff};
    if (!r.has(0, 8)) {
        return 1;
    }
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        r.bigEndian = true;
    } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 1;
    }
    const std::uint32_t ifd = r.u32(4);
    if (!r.has(ifd, 2)) {
        return 1;
    }
    const unsigned entries = r.u16(ifd);
    for (unsigned i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
        if (!r.has(entry, 12)) {
            return 1;
        }
        if (r.u16(entry) == 0x0112) {
            const unsigned value = r.u16(entry + 8);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

}  // namespace

int jpegExifOrientation(std::span<const std::uint8_t> bytes) {
    std::size_t pos = 2;  // after SOI
    // Walk the marker segments up to the start of scan; EXIF lives in APP1 near the front.
    for (int guard = 0; guard < 64 && pos + 4 <= bytes.size(); ++guard) {
        if (bytes[pos] != 0xFF) {
            return 1;
        }
        const std::uint8_t marker = bytes[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {
            return 1;
        }
        const std::size_t length = (bytes[pos + 2] << 8) | bytes[pos + 3];
        if (length < 2 || pos + 2 + length > bytes.size()) {
            return 1;
        }
        const std::size_t body = pos + 4;
        if (marker == 0xE1 && length >= 8 && bytes[body] == 'E' && bytes[body + 1] == 'x' && bytes[body + 2] == 'i' &&
            bytes[body + 3] == 'f' && bytes[body + 4] == 0 && bytes[body + 5] == 0) {
            return orientationFromTiff(bytes.subspan(body + 6, length - 2 - 6));
        }
        pos += 2 + length;
    }
    return 1;
}

}  // namespace imageio::detail
