// Files whose image data is damaged (cut short, bits flipped, a strip that does not decode) are
// refused as damaged, not decoded into partly invented pixels.
#include "imageio/image_codecs.h"
#include "imageio/image_io.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A sheet-like picture: rows of bubbles, some filled, so that the scan data is not trivially flat.
cv::Mat bubbles() {
    cv::Mat img(600, 480, CV_8UC3, cv::Scalar(235, 235, 235));
    for (int row = 0; row < 20; ++row) {
        for (int col = 0; col < 5; ++col) {
            const cv::Point centre(60 + col * 80, 30 + row * 28);
            cv::circle(img, centre, 10, cv::Scalar(40, 40, 40), (row + col) % 5 == 0 ? cv::FILLED : 2);
        }
    }
    // Paper grain, as a camera gives it: every block carries detail, so damage cannot fall into a
    // flat run of blocks that happens to decode the same.
    cv::Mat grain(img.size(), CV_8UC3);
    cv::theRNG().state = 7;
    cv::randn(grain, cv::Scalar::all(0), cv::Scalar::all(12));
    img += grain;
    return img;
}

std::size_t scanDataStart(const Bytes& jpeg) {
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            return i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
        }
    }
    return 0;
}

Bytes damagedTiff(const fs::path& path) {
    const cv::Mat picture = bubbles();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, picture.cols);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, picture.rows);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 100);
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    for (int y = 0; y < grey.rows; ++y) {
        TIFFWriteScanline(tif, grey.ptr(y), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    // libtiff writes the strips right after the 8-byte header and the directory at the end.
    for (std::size_t i = 40; i < 60; ++i) {
        bytes[i] ^= 0x5A;
    }
    return bytes;
}

} // namespace

TEST(DamagedImage, DamagedDataIsRefusedAsDamaged) {
    Bytes jpeg;
    ASSERT_TRUE(imageio::encodeJpeg(bubbles(), 90, jpeg));
    const std::size_t data = scanDataStart(jpeg);
    ASSERT_GT(data, 0u);

    // Cut at 90 % and closed with an end-of-image marker, as a broken transfer leaves it.
    Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 9 / 10));
    cut.insert(cut.end(), {0xFF, 0xD9});
    // Cut in half without an end marker.
    Bytes half(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    // A few bytes in the middle of the scan data with bits flipped.
    Bytes scribbled = jpeg;
    for (std::size_t i = 0; i < 4; ++i) {
        scribbled[data + (jpeg.size() - data) / 2 + i] ^= 0x5A;
    }
    const fs::path dir = fs::temp_directory_path() / ("damaged_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {{"jpeg cut at 90 % with an end marker", cut},
                 {"jpeg cut in half", half},
                 {"jpeg with overwritten scan data", scribbled},
                 {"tiff with a damaged deflate strip", damagedTiff(dir / "d.tif")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool grey : {false, true}) {
            const imageio::DecodeResult result = imageio::decodeMemory(c.bytes, {.grey = grey});
            EXPECT_FALSE(result);
            EXPECT_EQ(result.error, imageio::DecodeError::damaged) << result.message;
        }
    }
    EXPECT_TRUE(imageio::decodeMemory(jpeg)) << "the undamaged file still reads";
    fs::remove_all(dir);
}

TEST(DamagedImage, OnlyWarningsAboutTheScanDataMeanDamage) {
    const std::pair<const char*, bool> cases[] = {
        {"Premature end of JPEG file", true},
        {"Corrupt JPEG data: premature end of data segment", true},
        {"Corrupt JPEG data: bad Huffman code", true},
        {"Corrupt JPEG data: found marker 0xd9 instead of RST3", true},
        {"Corrupt JPEG data: 12 extraneous bytes before marker 0xd9", true},
        {"Corrupt JPEG data: 3 extraneous bytes before marker 0xd4", true},
        {"Corrupt JPEG data: 2 extraneous bytes before marker 0xdb", false},
        {"Corrupt JPEG data: 1 extraneous bytes before marker 0xc4", false},
        {"Warning: unknown JFIF revision number 3.01", false},
        {"Unknown Adobe color transform code 7", false},
    };
    for (const auto& [warning, damaged] : cases) {
        EXPECT_EQ(imageio::detail::jpegWarningMeansDamagedData(warning), damaged) << warning;
    }
}
