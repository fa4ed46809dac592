/*
 * Encodes small pictures as JPEG, PNG, WebP, TIFF and BMP, then checks what the imageio decoder,
 * prober and writers make of them. Several tests start from a light picture with one dark block at
 * the top-left, so a single corner index tells whether the pixels came back as stored, turned or
 * mirrored. BMP bytes are laid out by hand, and WebP and TIFF bytes come straight from their
 * libraries, so for these formats the decoder is not merely checked against imageio's own
 * encoders. TIFF encoding goes through a file in a per-process temporary folder, which the calling
 * test removes once the bytes are in memory.
 */
#include "imageio/image_io.h"
#include "tests/support/jpeg_exif.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>
#include <webp/encode.h>

namespace fs = std::filesystem;
using test_support::withExifOrientation;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A picture whose corners differ, so any turn or mirror shows: a dark block at the top-left.
cv::Mat markedPicture(int w = 64, int h = 40) {
    cv::Mat img(h, w, CV_8UC3, cv::Scalar(230, 230, 230));
    img(cv::Rect(0, 0, w / 4, h / 4)).setTo(cv::Scalar(20, 20, 20));
    return img;
}

// Where the dark block ended up: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
int darkCorner(const cv::Mat& img) {
    // The probes below read one byte per pixel, so a colour picture is first reduced to its green
    // channel. The block and the background are both neutral, so any channel would tell them
    // apart.
    cv::Mat grey = img;
    if (img.channels() == 3) {
        cv::Mat g;
        cv::extractChannel(img, g, 1);
        grey = g;
    }
    const int w = grey.cols, h = grey.rows;
    // Each probe sits two pixels in from its corner, well inside the 16 x 10 block of a 64 x 40
    // picture. The limit of 100 lies between the block's 20 and the background's 230, which leaves
    // room for lossy JPEG values.
    const cv::Point probes[4] = {{2, 2}, {w - 3, 2}, {w - 3, h - 3}, {2, h - 3}};
    for (int i = 0; i < 4; ++i) {
        if (grey.at<std::uint8_t>(probes[i]) < 100) {
            return i;
        }
    }
    // No dark corner at all gives -1, which matches none of the expected corners.
    return -1;
}

Bytes jpegOf(const cv::Mat& img, int quality = 92) {
    Bytes out;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns bytes. After a failure the caller gets whatever the
    // encoder left in the buffer.
    EXPECT_TRUE(imageio::encodeJpeg(img, quality, out));
    return out;
}

Bytes bmpOf(const cv::Mat& bgr) {
    // BMP rows are padded to a multiple of four bytes: 64 pixels take 192 bytes and need no
    // padding, while 65 pixels take 195 and are rounded up to 196.
    const int w = bgr.cols, h = bgr.rows, rowBytes = (w * 3 + 3) & ~3;
    const std::uint32_t size = 54 + rowBytes * h;
    Bytes b(size, 0);
    // Header numbers are little-endian, so the lowest byte goes first whatever the byte order of
    // the machine.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    // The pixels start after the 14-byte file header and the 40-byte info header, hence 54 here
    // and in the size above.
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    // One plane and 24 bits per pixel. Both are 16-bit fields whose high bytes stay zero from the
    // zero-filled buffer, as does the compression field, where zero means uncompressed.
    b[26] = 1;
    b[28] = 24;
    // A positive height in the header means that the first stored row is the bottom one. Only w *
    // 3 bytes are copied per row, so any padding keeps its zeros.
    for (int y = 0; y < h; ++y) {
        const auto* row = bgr.ptr<std::uint8_t>(h - 1 - y); // bottom-up
        std::copy(row, row + w * 3, b.begin() + 54 + y * rowBytes);
    }
    return b;
}

Bytes webpOf(const cv::Mat& bgr) {
    std::uint8_t* out = nullptr;
    // Lossless, so the encoder does not alter the colours. The row step is passed separately
    // because a cv::Mat may have gaps between its rows.
    const std::size_t n =
        WebPEncodeLosslessBGR(bgr.data, bgr.cols, bgr.rows, static_cast<int>(bgr.step), &out);
    // The library allocated this buffer, so the bytes are copied out before WebPFree gives it
    // back.
    Bytes bytes(out, out + n);
    WebPFree(out);
    return bytes;
}

Bytes tiffOf(const cv::Mat& bgr, const fs::path& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, bgr.cols);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, bgr.rows);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The whole picture goes into a single strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, bgr.rows);
    // OpenCV keeps blue first while an RGB TIFF stores red first, so the channels are swapped
    // before writing.
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    for (int y = 0; y < rgb.rows; ++y)
        TIFFWriteScanline(tif, rgb.ptr(y), y, 0);
    // Closing writes out the pending strip and the directory. Reading the file back before this
    // would give an incomplete TIFF.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path tempDir() {
    // The process id keeps test processes running at the same time out of each other's folder.
    // Repeated calls in one process give the same path, and an existing folder is no error.
    auto dir = fs::temp_directory_path() / ("imageio_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(ImageIo, EveryPickerFormatDecodesToTheSamePicture) {
    const cv::Mat picture = markedPicture();
    Bytes png;
    ASSERT_TRUE(imageio::encodePng(picture, png));
    struct Case {
        const char* name;
        Bytes bytes;
        imageio::ImageFormat format;
    };
    const std::vector<Case> cases = {
        {"jpeg", jpegOf(picture), imageio::ImageFormat::jpeg},
        {"png", png, imageio::ImageFormat::png},
        {"webp", webpOf(picture), imageio::ImageFormat::webp},
        {"tiff", tiffOf(picture, tempDir() / "p.tif"), imageio::ImageFormat::tiff},
        {"bmp", bmpOf(picture), imageio::ImageFormat::bmp},
    };
    // The TIFF bytes are already in memory, so the folder can go before any decoding starts.
    fs::remove_all(tempDir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool grey : {false, true}) {
            auto result = imageio::decodeMemory(c.bytes, {.grey = grey});
            // A fatal check, because the lines below read result.image.
            ASSERT_TRUE(result) << result.message;
            EXPECT_EQ(result.image->format, c.format);
            EXPECT_EQ(result.image->pixels.cols, 64);
            EXPECT_EQ(result.image->pixels.rows, 40);
            EXPECT_EQ(result.image->pixels.channels(), grey ? 1 : 3);
            EXPECT_EQ(darkCorner(result.image->pixels), 0);
            auto info = imageio::probeMemory(c.bytes);
            ASSERT_TRUE(info.has_value());
            EXPECT_EQ(info->width, 64);
            EXPECT_EQ(info->height, 40);
        }
    }
}

TEST(ImageIo, ExifOrientationTurnsThePixelsUpright) {
    // Stored pixels with the dark block at the top-left; the tag says how the camera was held.
    // After turning, the block lands where a viewer would see it.
    struct Case {
        int orientation;
        // A corner index as darkCorner returns it. Orientation 6, for example, needs a quarter
        // turn clockwise: the block moves from top-left to top-right, index 1, and 64 x 40 becomes
        // 40 x 64.
        int expectedCorner;
        bool swapsSides;
    } cases[] = {{1, 0, false}, {2, 1, false}, {3, 2, false}, {4, 3, false},
                 {5, 0, true},  {6, 1, true},  {7, 2, true},  {8, 3, true}};
    const Bytes plain = jpegOf(markedPicture());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        auto result = imageio::decodeMemory(withExifOrientation(plain, c.orientation));
        ASSERT_TRUE(result) << result.message;
        EXPECT_EQ(result.image->exifOrientation, c.orientation);
        EXPECT_EQ(darkCorner(result.image->pixels), c.expectedCorner);
        EXPECT_EQ(result.image->pixels.cols, c.swapsSides ? 40 : 64);
        // The source width is reported for the upright picture, so it swaps along with the pixels.
        EXPECT_EQ(result.image->sourceWidth, c.swapsSides ? 40 : 64);
        // With turning switched off the stored pixels come through as they are, so the block stays
        // at the top-left for every tag.
        auto raw =
            imageio::decodeMemory(withExifOrientation(plain, c.orientation), {.applyExifOrientation = false});
        EXPECT_EQ(darkCorner(raw.image->pixels), 0);
    }
}

TEST(ImageIo, JpegScaledDecodeKeepsTheLongSideAboveTheMinimum) {
    const cv::Mat big = markedPicture(1600, 1200);
    const Bytes jpeg = jpegOf(big);
    // The long side is 1600: an eighth would give 200, below the minimum of 400, while a quarter
    // gives exactly 400. The minimum is therefore inclusive, and the largest allowed reduction is
    // not always the one used.
    auto quarter = imageio::decodeMemory(jpeg, {.grey = true, .maxScaleDenominator = 8, .minLongSide = 400});
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter.image->scaleDenominator, 4);
    EXPECT_EQ(quarter.image->pixels.cols, 400);
    EXPECT_EQ(quarter.image->pixels.rows, 300);
    EXPECT_EQ(quarter.image->sourceWidth, 1600);
    // Even halving would give 800, below the minimum of 1600, so the picture is decoded at full
    // size.
    auto full = imageio::decodeMemory(jpeg, {.maxScaleDenominator = 8, .minLongSide = 1600});
    EXPECT_EQ(full.image->scaleDenominator, 1);
}

TEST(ImageIo, BadInputIsRefusedWithAReason) {
    Bytes jpeg = jpegOf(markedPicture(400, 300));
    // The first half still begins with the JPEG signature, so the expected answer is damaged
    // rather than unsupported.
    Bytes truncated(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    // A PNG header that claims 50000 x 50000 pixels and carries no data.
    Bytes hugePng = {0x89, 'P',  'N',  'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0,
                     0,    0xC3, 0x50, 0,   0,    0xC3, 0x50, 8,    2, 0, 0, 0,  0x45, 0x1B, 0x7C, 0x2F};
    // The same header claiming 0 x 0 pixels: broken, not "too large".
    Bytes emptyPng = hugePng;
    // Bytes 16 to 23 hold the width and then the height, four big-endian bytes each; 0x0000C350 is
    // 50000.
    std::fill(emptyPng.begin() + 16, emptyPng.begin() + 24, 0);
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 10, 0, 20, 0, 0, 0, 0};
    Bytes text = {'h', 'e', 'l', 'l', 'o'};
    struct Case {
        const char* name;
        Bytes bytes;
        imageio::DecodeError error;
    } cases[] = {
        {"truncated jpeg", truncated, imageio::DecodeError::damaged},
        {"huge png", hugePng, imageio::DecodeError::tooLarge},
        {"zero-size png", emptyPng, imageio::DecodeError::corrupt},
        {"gif", gif, imageio::DecodeError::unsupported},
        {"text", text, imageio::DecodeError::unsupported},
        {"empty", {}, imageio::DecodeError::unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The claimed 50000 x 50000 is 2.5 billion pixels, far above this limit of 100 million.
        auto result = imageio::decodeMemory(c.bytes, {.maxPixels = 100'000'000});
        EXPECT_FALSE(result);
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.message.empty());
    }
    // Probing goes further than decoding: a GIF's size is read from its little-endian header
    // fields although its pixels are refused.
    auto gifInfo = imageio::probeMemory(gif);
    ASSERT_TRUE(gifInfo.has_value());
    EXPECT_EQ(gifInfo->width, 10);
    EXPECT_EQ(gifInfo->height, 20);
    // A file that cannot be opened has its own error, apart from those about the content.
    EXPECT_EQ(imageio::decodeFile("/nonexistent/sheet.jpg").error, imageio::DecodeError::unreadable);
}

TEST(ImageIo, WrittenFilesReadBack) {
    const auto dir = tempDir();
    const cv::Mat picture = markedPicture();
    ASSERT_TRUE(imageio::writeJpeg((dir / "a.jpg").string(), picture, 90));
    ASSERT_TRUE(imageio::writePng((dir / "a.png").string(), picture));
    for (const char* name : {"a.jpg", "a.png"}) {
        auto result = imageio::decodeFile((dir / name).string());
        ASSERT_TRUE(result) << name;
        EXPECT_EQ(darkCorner(result.image->pixels), 0);
    }
    std::string error;
    // The parent folder does not exist and the writer does not create it, so the write fails and
    // fills in the reason.
    EXPECT_FALSE(imageio::writeJpeg((dir / "missing" / "a.jpg").string(), picture, 90, &error));
    EXPECT_FALSE(error.empty());
    // An empty picture is refused even though the path is writable. The error argument is left out
    // here, so asking for the reason is optional.
    EXPECT_FALSE(imageio::writeJpeg((dir / "b.jpg").string(), cv::Mat(), 90));
    fs::remove_all(dir);
}

// Planes drawn for a 4:2:0 JPEG encode to exactly the picture's size, odd sides included, with the
// drawn colour where it was drawn and neutral grey elsewhere; planes of the wrong sizes are refused.
TEST(ImageIo, YccPlanesEncodeTheirPicture) {
    for (const cv::Size size : {cv::Size(64, 40), cv::Size(65, 41), cv::Size(1, 1)}) {
        imageio::YccPlanes planes = imageio::YccPlanes::grey(size.width, size.height);
        // With neutral chroma a luma of 200 decodes to grey 200 in all three channels, which the
        // far corner is checked for below.
        planes.y.setTo(200);
        // A red top-left quarter: JFIF Y'CbCr of BGR (0, 0, 255) is (76, 85, 255).
        const cv::Rect chroma(0, 0, (planes.cb.cols + 1) / 2, (planes.cb.rows + 1) / 2);
        // One chroma sample covers 2 x 2 luma samples, so the luma rectangle is twice the chroma
        // one. For the 1 x 1 picture it is still 2 x 2, so the luma plane must be at least that
        // large or OpenCV throws.
        planes.y(cv::Rect(0, 0, 2 * chroma.width, 2 * chroma.height)).setTo(76);
        planes.cb(chroma).setTo(85);
        planes.cr(chroma).setTo(255);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(imageio::encodeJpeg(planes, 95, bytes)) << size;
        const auto decoded = imageio::decodeMemory(bytes);
        ASSERT_TRUE(decoded) << size;
        const cv::Mat& bgr = decoded.image->pixels;
        ASSERT_EQ(bgr.size(), size);
        // Pixels are in BGR order, so index 2 is red. The limits are loose because JPEG does not
        // keep exact values.
        const cv::Vec3b red = bgr.at<cv::Vec3b>(0, 0);
        EXPECT_GT(red[2], 200) << size;
        EXPECT_LT(red[1], 60) << size;
        // The 1 x 1 picture is all red and has no grey corner to check.
        if (size.width > 8) {
            const cv::Vec3b grey = bgr.at<cv::Vec3b>(size.height - 1, size.width - 1);
            EXPECT_NEAR(grey[0], 200, 6) << size;
            EXPECT_NEAR(grey[1], 200, 6) << size;
            EXPECT_NEAR(grey[2], 200, 6) << size;
        }
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    imageio::YccPlanes small = imageio::YccPlanes::grey(64, 40);
    small.cb = cv::Mat(10, 10, CV_8UC1, cv::Scalar(128)); // a quarter of the chroma plane it needs
    EXPECT_FALSE(imageio::encodeJpeg(small, 90, bytes, &error));
    EXPECT_FALSE(error.empty());
    // Planes that were never filled in are refused as well, not encoded as an empty picture.
    EXPECT_FALSE(imageio::encodeJpeg(imageio::YccPlanes{}, 90, bytes));
}

TEST(ImageIo, AWriteToAFullDiskSaysSoByItsErrorNumber) {
    // /dev/full takes the open and refuses every byte with ENOSPC, as a full disk does.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // A file this small may reach the device only when it is flushed or closed, so a writer that
    // looked only at its write calls could miss the refusal.
    const cv::Mat picture(40, 40, CV_8UC1, cv::Scalar(200));
    std::string error;
    // Starts at a value that is neither success nor ENOSPC, so the first check shows that the
    // writer set it.
    int errorNumber = -1;
    EXPECT_FALSE(imageio::writeJpeg("/dev/full", picture, 90, &error, &errorNumber));
    EXPECT_EQ(errorNumber, ENOSPC) << error;
    EXPECT_FALSE(imageio::writePng("/dev/full", picture, &error, &errorNumber));
    EXPECT_EQ(errorNumber, ENOSPC) << error;

    const std::string fine = (std::filesystem::temp_directory_path() / "velumo_write_ok.jpg").string();
    EXPECT_TRUE(imageio::writeJpeg(fine, picture, 90, &error, &errorNumber));
    // The number still held ENOSPC from the failed writes, so a successful write must reset it to
    // 0.
    EXPECT_EQ(errorNumber, 0);
    std::filesystem::remove(fine);
}
