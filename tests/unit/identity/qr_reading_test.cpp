#include "identity/orientation.h"
#include "identity/qr_reading.h"
#include "imageio/image_io.h"
#include "qr_test_code.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

using namespace bubblescope::identity;

cv::Mat qrImage(const std::string& text, int side) {
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                      .setMargin(4)
                                      .setEncoding(ZXing::CharacterSet::UTF8)
                                      .encode(text, side, side);
    cv::Mat out(bits.height(), bits.width(), CV_8UC1);
    for (int y = 0; y < bits.height(); ++y) {
        for (int x = 0; x < bits.width(); ++x) {
            out.at<uchar>(y, x) = bits.get(x, y) ? 20 : 235;
        }
    }
    return out;
}

// A flat A4 sheet (about 150 dpi) with grain, shading, printed bubbles and pencil scribbles, and our
// QR code in the top-right corner.
cv::Mat noisySheet(const std::string& text, int qrSide) {
    cv::Mat sheet(1754, 1240, CV_8UC1, cv::Scalar(230));
    cv::RNG rng(7);
    for (int i = 0; i < 400; ++i) {
        const cv::Point c(rng.uniform(40, 1200), rng.uniform(300, 1700));
        cv::circle(sheet, c, 9, cv::Scalar(90), 1, cv::LINE_AA);
    }
    for (int i = 0; i < 25; ++i) {
        cv::line(sheet, {rng.uniform(0, 1240), rng.uniform(0, 1754)},
                 {rng.uniform(0, 1240), rng.uniform(0, 1754)}, cv::Scalar(rng.uniform(60, 160)),
                 rng.uniform(1, 4), cv::LINE_AA);
    }
    const cv::Mat qr = qrImage(text, qrSide);
    qr.copyTo(sheet(cv::Rect(1240 - 30 - qr.cols, 25, qr.cols, qr.rows)));
    cv::Mat noise(sheet.size(), CV_16SC1);
    rng.fill(noise, cv::RNG::NORMAL, 0, 14);
    cv::Mat shaded;
    sheet.convertTo(shaded, CV_16SC1);
    shaded += noise;
    for (int y = 0; y < shaded.rows; ++y) {
        shaded.row(y) -= cv::Scalar(40.0 * y / shaded.rows); // darker towards the bottom
    }
    shaded.convertTo(sheet, CV_8UC1);
    cv::GaussianBlur(sheet, sheet, {3, 3}, 0.8);
    return sheet;
}

const std::string kText = "VELUMO;v=1;t=deneme-12;f=kttFiducial;q=120;c=5;s=30,30,30,30";

TEST(QrReading, FindsOurCodeOnANoisySheetTurnedAnyWay) {
    const cv::Mat upright = noisySheet(kText, 118);
    for (const auto& t : kSheetTurns) {
        const cv::Mat image = lyingAs(upright, t);
        const auto found = readQrCode(image);
        ASSERT_TRUE(found.has_value()) << turnDegrees(t.turn);
        EXPECT_EQ(found->text, kText);
        EXPECT_EQ(turnFromQrCorners(found->corners), t.turn) << turnDegrees(t.turn);
        // Its place agrees: printed top right, found where the turn carried that corner.
        EXPECT_EQ(turnFromCorners(Corner::topRight, nearestCorner(found->centre(), image.size())), t.turn);
        // Back on the upright sheet the centre lies in the printed place (within a few pixels).
        const cv::Point2f back = uprightPoint(found->centre(), image.size(), t.turn);
        EXPECT_NEAR(back.x, 1240 - 30 - 59, 6) << turnDegrees(t.turn);
        EXPECT_NEAR(back.y, 25 + 59, 6) << turnDegrees(t.turn);
    }
}

TEST(QrReading, CornersFoundInTheCornerMatchAWholeSheetReading) {
    // The corner patches are searched at the sheet's own resolution: the code's corners, which turn the
    // sheet and place the page, come out where a search over the whole full-size sheet puts them.
    const cv::Mat upright = noisySheet(kText, 118);
    for (const auto& t : kSheetTurns) {
        const cv::Mat image = lyingAs(upright, t);
        const auto found = readQrCode(image);
        const auto whole = decodeQrOnce(image, true);
        ASSERT_TRUE(found && whole) << turnDegrees(t.turn);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_LE(cv::norm(found->corners[i] - whole->corners[i]), 1.0)
                << turnDegrees(t.turn) << " " << i;
        }
    }
}

TEST(QrReading, ReadsABilevelScan) {
    // The top-right corner of one of our forms scanned at 150 dpi in a scanner's bilevel mode
    // (thresholded: speckle, ragged module edges). zxing does not read the code at this size as it is.
    const auto corner = imageio::decodeFile(VELUMO_IDENTITY_TEST_DATA "/bilevel_scan_corner.png", {});
    ASSERT_TRUE(corner);
    const cv::Mat patch = qrGrey(corner.image->pixels);
    ASSERT_FALSE(decodeQrOnce(patch, true).has_value()) << "the fixture no longer shows the fault";
    cv::Mat upright(1776, 1262, CV_8UC1, cv::Scalar(255));
    patch.copyTo(upright(cv::Rect(upright.cols - patch.cols, 0, patch.cols, patch.rows)));
    for (const auto& t : kSheetTurns) {
        const cv::Mat image = lyingAs(upright, t);
        const auto found = readQrCode(image);
        ASSERT_TRUE(found.has_value()) << turnDegrees(t.turn);
        EXPECT_EQ(found->text, "VELUMO;v=1;t=tyt-120;f=kttFiducial;q=120;c=5;s=40,20,40,20");
        EXPECT_EQ(turnFromQrCorners(found->corners), t.turn) << turnDegrees(t.turn);
    }
}

TEST(QrReading, FindsACodeAwayFromEveryCorner) {
    // A paper found wrong (the flat sheet taken from a larger region) moves the code off its corner:
    // the whole sheet is searched then.
    const cv::Mat qr = qrImage(kText, 118);
    for (const cv::Point at : {cv::Point(560, 800), cv::Point(40, 700), cv::Point(1000, 1000)}) {
        cv::Mat sheet = noisySheet(kText, 118);
        sheet(cv::Rect(1240 - 30 - 118, 25, 118, 118)).setTo(230);
        qr.copyTo(sheet(cv::Rect(at, qr.size())));
        const auto found = readQrCode(sheet);
        ASSERT_TRUE(found.has_value()) << at;
        EXPECT_EQ(found->text, kText);
        EXPECT_NEAR(found->centre().x, at.x + 59, 4) << at;
        EXPECT_NEAR(found->centre().y, at.y + 59, 4) << at;
    }
}

TEST(QrReading, ColourAndLargeImagesAndUtf8) {
    // A 3500 px photo-sized sheet: its corner patch is halved before the search and the corners are
    // scaled back.
    cv::Mat big;
    cv::resize(noisySheet("Öğrenci: Çağla Işık", 118), big, {2480, 3508}, 0, 0, cv::INTER_LINEAR);
    cv::Mat colour;
    cv::cvtColor(big, colour, cv::COLOR_GRAY2BGR);
    const auto found = readQrCode(colour);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->text, "Öğrenci: Çağla Işık");
    EXPECT_NEAR(found->centre().x, 2.0 * (1240 - 30 - 59), 16);
    EXPECT_NEAR(found->centre().y, 2.0 * (25 + 59), 16);
}

TEST(QrReading, NoCodeGivesNothing) {
    cv::Mat sheet = noisySheet(kText, 118);
    sheet(cv::Rect(1240 - 30 - 118, 25, 118, 118)).setTo(230); // the code covered by a sticker
    EXPECT_FALSE(readQrCode(sheet).has_value());
    EXPECT_FALSE(readQrCode(cv::Mat()).has_value());
    EXPECT_FALSE(readQrCode(cv::Mat(50, 50, CV_32FC1, cv::Scalar(0.5))).has_value());
}

} // namespace
