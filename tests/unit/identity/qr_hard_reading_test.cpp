#include "identity/orientation.h"
#include "identity/qr_hard_reading.h"
#include "identity/qr_reading.h"
#include "imageio/image_io.h"
#include "qr_test_code.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

using namespace bubblescope::identity;

const std::string kText = "VELUMO;v=1;t=deneme-12;f=kttFiducial;q=120;c=5;s=30,30,30,30";

// A flat A4 sheet as a small phone photo gives it (about 3.6 px/mm): our code printed at 3 px per
// module in the top-right corner, a shadow darkening the sheet towards the right, a blur, and JPEG.
struct PhotoSheet {
    cv::Mat image;
    cv::Point2f codeCentre;
};

PhotoSheet photoSheet(bool withCode, double blurSigma) {
    cv::Mat sheet(1070, 760, CV_8UC1, cv::Scalar(225));
    cv::RNG rng(11);
    for (int i = 0; i < 300; ++i) { // printed rings and a few pencil strokes below the header
        cv::circle(sheet, {rng.uniform(30, 730), rng.uniform(200, 1040)}, 7, cv::Scalar(100), 1, cv::LINE_AA);
    }
    PhotoSheet out;
    if (withCode) {
        cv::Mat code = qrModules(kText);
        cv::resize(code, code, code.size() * 3, 0, 0, cv::INTER_NEAREST);
        const cv::Rect at(760 - 65 - code.cols, 18, code.cols, code.rows);
        code.copyTo(sheet(at));
        out.codeCentre = cv::Point2f(at.x + at.width / 2.0f, at.y + at.height / 2.0f);
    }
    for (int x = 0; x < sheet.cols; ++x) {
        sheet.col(x) -= cv::Scalar(90.0 * x / sheet.cols);
    }
    cv::GaussianBlur(sheet, sheet, {0, 0}, blurSigma);
    std::vector<std::uint8_t> jpeg;
    EXPECT_TRUE(imageio::encodeJpeg(sheet, 50, jpeg));
    imageio::DecodeOptions grey;
    grey.grey = true;
    out.image = imageio::decodeMemory(jpeg, grey).image->pixels;
    return out;
}

// Blurred past what the ordinary searches read, the code is read by the harder look on the sheet turned
// any way, with corners in the given image's pixels that still tell the turn.
TEST(QrHardReading, ReadsABlurredSmallCodeTheOrdinarySearchesMiss) {
    const PhotoSheet upright = photoSheet(true, 1.6);
    for (const auto& t : kSheetTurns) {
        const cv::Mat image = lyingAs(upright.image, t);
        EXPECT_FALSE(readQrCode(image).has_value()) << turnDegrees(t.turn);
        const auto found = readQrCodeHarder(image);
        ASSERT_TRUE(found.has_value()) << turnDegrees(t.turn);
        EXPECT_EQ(found->text, kText);
        EXPECT_EQ(turnFromQrCorners(found->corners), t.turn) << turnDegrees(t.turn);
        const cv::Point2f back = uprightPoint(found->centre(), image.size(), t.turn);
        EXPECT_NEAR(back.x, upright.codeCentre.x, 3) << turnDegrees(t.turn);
        EXPECT_NEAR(back.y, upright.codeCentre.y, 3) << turnDegrees(t.turn);
    }
    // A larger flat sheet (the flat long side reaches 2000 px): the patch is reduced, corners scaled back.
    cv::Mat large;
    cv::resize(upright.image, large, {}, 1.8, 1.8, cv::INTER_CUBIC);
    const auto onLarge = readQrCodeHarder(large);
    ASSERT_TRUE(onLarge.has_value());
    EXPECT_NEAR(onLarge->centre().x, 1.8 * upright.codeCentre.x, 5);
    EXPECT_NEAR(onLarge->centre().y, 1.8 * upright.codeCentre.y, 5);
}

// A 1-bit scan at about 90 dpi (the scanner's own threshold, a shadow across it): our code's modules
// are three ragged pixels wide, which the ordinary search misses; the sheet counts as a low-resolution
// 1-bit scan, so the harder look is made for it too, and reads it. A 200-dpi scan does not count.
TEST(QrHardReading, ALowResolutionBilevelScanIsLookedAtHarder) {
    cv::Mat bits;
    cv::threshold(photoSheet(true, 0.6).image, bits, 120, 255, cv::THRESH_BINARY);
    EXPECT_TRUE(qrLowResolution(bits.size()));
    EXPECT_FALSE(qrLowResolution({1654, 2339}));
    EXPECT_TRUE(qrBilevelSheet(bits));
    EXPECT_FALSE(qrBilevelSheet(photoSheet(true, 0.6).image)); // a photo has its greys
    EXPECT_FALSE(readQrCode(bits).has_value());
    const auto found = readQrCodeHarder(bits);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->text, kText);
}

// Nothing is invented: the same photo without a code, a blank or uniform image, bad input.
TEST(QrHardReading, NoCodeGivesNothing) {
    EXPECT_FALSE(readQrCodeHarder(photoSheet(false, 1.6).image).has_value());
    EXPECT_FALSE(readQrCodeHarder(cv::Mat(1070, 760, CV_8UC1, cv::Scalar(0))).has_value());
    EXPECT_FALSE(readQrCodeHarder(cv::Mat(3, 2, CV_8UC3, cv::Scalar(255, 255, 255))).has_value());
    EXPECT_FALSE(readQrCodeHarder(cv::Mat()).has_value());
    EXPECT_FALSE(readQrCodeHarder(cv::Mat(50, 50, CV_32FC1, cv::Scalar(0.5))).has_value());
}

} // namespace
