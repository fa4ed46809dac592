// TIFF scans: every page of a multi-page file, each turned upright by its orientation tag.
#include "imageio/image_io.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A grey raster whose four corners differ (a different grey in each corner block), so that every
// turn and mirror gives a different picture.
cv::Mat cornerRaster(int w, int h, int base) {
    // Only three corners get a block; the bottom-left keeps the base grey. The base must therefore
    // differ from 10, 70 and 130, or two corners would look alike.
    cv::Mat img(h, w, CV_8UC1, cv::Scalar(base));
    img(cv::Rect(0, 0, w / 4, h / 4)).setTo(cv::Scalar(10));
    img(cv::Rect(w - w / 4, 0, w / 4, h / 4)).setTo(cv::Scalar(70));
    img(cv::Rect(w - w / 4, h - h / 4, w / 4, h / 4)).setTo(cv::Scalar(130));
    return img;
}

struct Page {
    cv::Mat raster; // as stored
    // Orientation 1 means that the stored pixels are already upright.
    int orientation = 1;
};

Bytes tiffOfPages(const std::vector<Page>& pages) {
    // The pages go through a temporary file because TIFFOpen takes a path. The process id in the
    // name keeps parallel test processes apart.
    const fs::path path = fs::temp_directory_path() / ("tiff_pages_" + std::to_string(::getpid()) + ".tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    for (const Page& page : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.raster.cols);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.raster.rows);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, page.orientation);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.raster.rows);
        for (int y = 0; y < page.raster.rows; ++y) {
            // The cast is there because TIFFWriteScanline takes a non-const buffer.
            TIFFWriteScanline(tif, const_cast<std::uint8_t*>(page.raster.ptr(y)), static_cast<std::uint32_t>(y), 0);
        }
        // Ends the current page and starts a new, empty directory, which is why the loop sets
        // every tag again for each page.
        TIFFWriteDirectory(tif);
    }
    // The file must be closed before it is read back, so that all of its data is on disk.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove(path);
    return bytes;
}

bool samePixels(const cv::Mat& a, const cv::Mat& b) {
    // Size and type come first because cv::norm throws when they differ. NORM_INF is the largest
    // difference between any two values, so zero means that every pixel is equal.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

} // namespace

TEST(TiffPages, EveryOrientationTagIsTurnedUpright) {
    // The sides differ, so a missing quarter turn already shows in the picture's size.
    const cv::Mat raster = cornerRaster(64, 40, 230);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const Bytes tiff = tiffOfPages({{raster, orientation}});
        const imageio::DecodeResult result = imageio::decodeMemory(tiff, {.grey = true});
        ASSERT_TRUE(result) << result.message;
        // The tag means what EXIF's orientation means: the same turn makes the picture upright.
        EXPECT_TRUE(samePixels(result.image->pixels, imageio::applyOrientation(raster, orientation)));
        // Tags 5 to 8 swap the sides, so the reported source width becomes the stored height of
        // 40.
        const bool transposed = orientation >= 5;
        EXPECT_EQ(result.image->sourceWidth, transposed ? 40 : 64);
    }
}

TEST(TiffPages, EveryPageIsDecodedOnItsOwn) {
    // Size, base grey and tag vary between the pages, so decoding the wrong page or carrying a
    // turn over to the next one shows. The middle page is stored as 48 x 80 and comes out as 80 x
    // 48.
    const std::vector<Page> pages = {{cornerRaster(64, 40, 200), 1},
                                     {cornerRaster(48, 80, 220), 6},
                                     {cornerRaster(30, 30, 240), 1}};
    const Bytes tiff = tiffOfPages(pages);
    EXPECT_EQ(imageio::pageCount(tiff), 3);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const imageio::DecodeResult result = imageio::decodeMemory(tiff, {.grey = true, .page = page});
        ASSERT_TRUE(result) << result.message;
        const Page& stored = pages[static_cast<std::size_t>(page)];
        EXPECT_TRUE(samePixels(result.image->pixels, imageio::applyOrientation(stored.raster, stored.orientation)));
    }
    // Page numbers start at 0, so 3 is one past the last page. It is refused rather than answered
    // with another page.
    const imageio::DecodeResult missing = imageio::decodeMemory(tiff, {.page = 3});
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, imageio::DecodeError::corrupt);

    Bytes png;
    ASSERT_TRUE(imageio::encodePng(cornerRaster(8, 8, 200), png));
    // A format without pages counts as one page.
    EXPECT_EQ(imageio::pageCount(png), 1);
    // This starts with the little-endian TIFF signature but ends inside the four-byte offset of
    // the first directory, so no page can be found and the count is 0.
    EXPECT_EQ(imageio::pageCount(Bytes{'I', 'I', 42, 0, 1, 2}), 0);
}

TEST(TiffPages, ColourScansComeOutAsTheirOwnPixelsInBgrAndGrey) {
    // An RGB TIFF of noise: every pixel differs, so a row written over another before it was read, or a
    // conversion other than the usual one, shows.
    const int w = 37;
    // With 37 pixels a row takes 111 bytes, not a multiple of four, so an unexpected row padding
    // would shift the pixels.
    const int h = 23;
    cv::Mat rgb(h, w, CV_8UC3);
    // The fixed seed gives the same noise on every run.
    cv::RNG rng(7);
    rng.fill(rgb, cv::RNG::UNIFORM, 0, 256);
    const fs::path path = fs::temp_directory_path() / ("tiff_rgb_" + std::to_string(::getpid()) + ".tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    for (int y = 0; y < h; ++y) {
        TIFFWriteScanline(tif, rgb.ptr(y), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    const Bytes tiff((std::istreambuf_iterator<char>(in)), {});
    fs::remove(path);

    // The matrix was written as RGB, so the expected pictures are made by converting from RGB,
    // once to BGR and once to grey.
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    const imageio::DecodeResult colour = imageio::decodeMemory(tiff, {});
    ASSERT_TRUE(colour) << colour.message;
    EXPECT_TRUE(samePixels(colour.image->pixels, bgr));
    // The rows must follow one another without gaps, so the pixels can be read as one block.
    EXPECT_TRUE(colour.image->pixels.isContinuous());
    const imageio::DecodeResult grey8 = imageio::decodeMemory(tiff, {.grey = true});
    ASSERT_TRUE(grey8) << grey8.message;
    // No tolerance: the grey values must equal those of OpenCV's own conversion exactly.
    EXPECT_TRUE(samePixels(grey8.image->pixels, grey));
}
