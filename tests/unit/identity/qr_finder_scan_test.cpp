#include "identity/qr_finder_scan.h"
#include "identity/qr_reading.h"
#include "qr_test_code.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <string>

namespace {

using namespace bubblescope::identity;

const std::string kText = "VELUMO;v=1;t=deneme-12;f=kttFiducial;q=120;c=5;s=30,30,30,30";

// A patch of paper with rings holding letters (an answer sheet's bubbles) in rows and columns of
// `ring` px, the way they fill a sheet without a code.
cv::Mat bubblePaper(cv::Size size, int ring, int paper) {
    cv::Mat page(size, CV_8UC1, cv::Scalar(paper));
    const int pitch = ring * 17 / 10;
    for (int y = ring; y + ring < size.height; y += pitch) {
        for (int x = ring; x + ring < size.width; x += pitch) {
            cv::circle(page, {x, y}, ring / 2, cv::Scalar(50), std::max(1, ring / 9), cv::LINE_AA);
            const std::string digit(1, static_cast<char>('A' + (x / pitch) % 5));
            cv::putText(page, digit, {x - ring / 5, y + ring / 5}, cv::FONT_HERSHEY_SIMPLEX, ring / 40.0,
                        cv::Scalar(50), std::max(1, ring / 12), cv::LINE_AA);
        }
    }
    cv::putText(page, "STUDENT ID 0123456789", {ring, size.height - ring / 3}, cv::FONT_HERSHEY_DUPLEX,
                ring / 30.0, cv::Scalar(30), std::max(1, ring / 10), cv::LINE_AA);
    return page;
}

// Our code at `module` px a module, turned by `degrees`, on bubble paper, blurred and grainy.
cv::Mat codeOnPaper(double module, double degrees, double blur, int ink, int paper) {
    cv::Mat modules = qrModules(kText);
    modules.setTo(ink, modules < 128);
    modules.setTo(paper, modules >= 128);
    const int side = static_cast<int>(std::lround(modules.cols * module));
    cv::Mat code;
    cv::resize(modules, code, {side, side}, 0, 0, module >= 1 ? cv::INTER_NEAREST : cv::INTER_AREA);
    const int canvas = side * 2 + 60;
    cv::Mat image = bubblePaper({canvas, canvas}, 24, paper);
    const cv::Rect at((canvas - side) / 2, (canvas - side) / 2, side, side);
    image(at - cv::Point(12, 12) + cv::Size(24, 24)).setTo(paper); // the code's quiet zone
    code.copyTo(image(at));
    const cv::Mat turn = cv::getRotationMatrix2D({canvas / 2.0f, canvas / 2.0f}, degrees, 1.0);
    cv::warpAffine(image, image, turn, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(paper));
    if (blur > 0) {
        cv::GaussianBlur(image, image, {0, 0}, blur);
    }
    cv::Mat noise(image.size(), CV_16SC1);
    cv::RNG rng(static_cast<std::uint64_t>(module * 100 + degrees));
    rng.fill(noise, cv::RNG::NORMAL, 0, 8);
    cv::Mat grainy;
    image.convertTo(grainy, CV_16SC1);
    grainy += noise;
    grainy.convertTo(image, CV_8UC1);
    return image;
}

} // namespace

// The scan may only spare zxing's search where that search reads nothing: wherever zxing reads the
// code at the module sizes the scan is used for (3 px a module and more), turned, blurred, in poor
// contrast and among printed bubbles, the scan passes the image.
TEST(QrFinderScan, PassesWhereverZxingReadsTheCode) {
    int read = 0, tried = 0;
    for (const double module : {3.0, 3.5, 4.5, 5.5, 7.0, 11.0}) {
        for (const double degrees : {0.0, 8.0, 22.5, 45.0, 71.0}) {
            for (const double blur : {0.0, 0.9, 1.6}) {
                for (const auto [ink, paper] : {std::pair{40, 225}, std::pair{120, 185}}) {
                    const cv::Mat image = codeOnPaper(module, degrees, blur, ink, paper);
                    ++tried;
                    if (!decodeQrOnce(image, true)) {
                        continue;
                    }
                    ++read;
                    EXPECT_TRUE(mayHoldQrCode(image))
                        << module << " px a module, " << degrees << " deg, blur " << blur << ", ink " << ink;
                }
            }
        }
    }
    // Most of these zxing reads; the ones it does not are no test of the scan.
    EXPECT_GT(read, tried / 2);
}

// Printed answer bubbles with their letters, text and grain show rings with a blob inside, but no three
// of them pass for a code's finder patterns of the size the corner search looks for (a sheet's bubbles
// are six to seven of our code's modules wide): zxing's search of such a corner is spared. (A grid of
// glyphs that do pass for patterns only leaves the search to zxing, as without the scan.)
TEST(QrFinderScan, FindsNoCodeOnBubblesAndText) {
    for (const double module : {3.0, 4.0, 5.5, 7.0}) {
        FinderScanTuning tuning;
        tuning.minPatternPixels = static_cast<int>(7 * QrTuning{}.finderScanMinShare * module);
        for (const double modulesWide : {6.0, 7.0}) {
            const int ring = static_cast<int>(std::lround(modulesWide * module));
            for (const int paper : {225, 180}) {
                cv::Mat page = bubblePaper({700, 900}, ring, paper);
                cv::GaussianBlur(page, page, {0, 0}, 0.7);
                EXPECT_FALSE(mayHoldQrCode(page, tuning)) << ring << " px rings on " << paper;
                EXPECT_FALSE(decodeQrOnce(page, true).has_value()) << ring;
            }
        }
    }
}

// An image too small to threshold in blocks is always searched; and the readings of the corner and
// whole-sheet searches are the same with the scan as without it.
TEST(QrFinderScan, SmallImagesPassAndReadingsStayTheSame) {
    EXPECT_TRUE(mayHoldQrCode(cv::Mat(39, 300, CV_8UC1, cv::Scalar(200))));
    EXPECT_FALSE(mayHoldQrCode(cv::Mat(40, 300, CV_8UC1, cv::Scalar(200))));
    QrTuning without;
    without.finderScan.reset();
    for (const double module : {4.0, 5.5}) {
        cv::Mat sheet = bubblePaper({1240, 1754}, 26, 225);
        const cv::Mat code = codeOnPaper(module, 0, 0.6, 40, 225);
        for (const cv::Point at : {cv::Point(1240 - code.cols, 0), cv::Point(300, 700)}) {
            cv::Mat withCode = sheet.clone();
            code.copyTo(withCode(cv::Rect(at, code.size())));
            const auto a = readQrCode(withCode), b = readQrCode(withCode, without);
            ASSERT_EQ(a.has_value(), b.has_value()) << module << " " << at;
            ASSERT_TRUE(a.has_value()) << module << " " << at;
            EXPECT_EQ(a->text, b->text);
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(a->corners[i], b->corners[i]) << module << " " << at;
            }
        }
        EXPECT_FALSE(readQrCode(sheet).has_value());
    }
}
