#include "identity/orientation.h"
#include "identity/qr_deblur.h"
#include "identity/qr_hard_reading.h"
#include "identity/qr_reading.h"
#include "imageio/image_io.h"
#include "qr_test_code.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <opencv2/imgproc.hpp>

namespace {

using namespace bubblescope::identity;

const std::string kText = "VELUMO;v=1;t=deneme-12;f=kttFiducial;q=120;c=5;s=30,30,30,30";
constexpr double kDegree = std::numbers::pi / 180;

cv::Mat codeModules() {
    return qrModules(kText);
}

cv::Mat jpegRoundTrip(const cv::Mat& grey, int quality) {
    std::vector<std::uint8_t> jpeg;
    EXPECT_TRUE(imageio::encodeJpeg(grey, quality, jpeg));
    imageio::DecodeOptions options;
    options.grey = true;
    return imageio::decodeMemory(jpeg, options).image->pixels;
}

// A flat A4 sheet at 4 px/mm as a phone photo gives it: our code (3 px a module) 5 mm below the top
// edge, 18 mm in from the right, printed rings and strokes below the header, then a straight smear of
// a moving hand, a little sensor noise and JPEG.
struct SmearedSheet {
    cv::Mat image;
    cv::Point2f codeCentre;
};

SmearedSheet smearedSheet(bool withCode, double angleDeg, double lengthPx, double focusSigmaPx = 0,
                          double discRadiusPx = 0) {
    cv::Mat sheet(1188, 840, CV_8UC1, cv::Scalar(225));
    cv::RNG rng(5);
    for (int i = 0; i < 400; ++i) {
        cv::circle(sheet, {rng.uniform(30, 810), rng.uniform(180, 1160)}, 8, cv::Scalar(110), 1, cv::LINE_AA);
    }
    for (int i = 0; i < 12; ++i) { // a line of header text stand-ins beside the code
        cv::putText(sheet, "Ad Soyad: ______", {30, 40 + 24 * i}, cv::FONT_HERSHEY_SIMPLEX, 0.6,
                    cv::Scalar(60), 1);
    }
    SmearedSheet out;
    if (withCode) {
        cv::Mat code;
        cv::resize(codeModules(), code, {}, 3, 3, cv::INTER_NEAREST);
        const cv::Rect at(840 - 72 - code.cols, 20, code.cols, code.rows);
        code.copyTo(sheet(at));
        out.codeCentre = cv::Point2f(at.x + at.width / 2.0f, at.y + at.height / 2.0f);
    }
    if (focusSigmaPx > 0) {
        cv::GaussianBlur(sheet, sheet, cv::Size(), focusSigmaPx);
    }
    if (discRadiusPx > 0) {
        cv::filter2D(sheet, sheet, -1, diskKernel(discRadiusPx), {-1, -1}, 0, cv::BORDER_REPLICATE);
    }
    cv::filter2D(sheet, sheet, -1, motionKernel(angleDeg * kDegree, lengthPx), {-1, -1}, 0,
                 cv::BORDER_REPLICATE);
    cv::Mat noise(sheet.size(), CV_8SC1);
    cv::RNG(11).fill(noise, cv::RNG::NORMAL, 0, 3); // the same noise whichever test runs first
    cv::add(sheet, noise, sheet, cv::noArray(), CV_8U);
    out.image = jpegRoundTrip(sheet, 70);
    return out;
}

QrHardTuning withoutDeblurring() {
    QrHardTuning tuning;
    tuning.deblur = false;
    return tuning;
}

// A smear two modules long defeats the ordinary and the sharpened looks; undone, the code reads, in
// any direction of the smear and on the sheet turned any way, with corners in the given image's pixels.
TEST(QrDeblur, ReadsACodeSmearedTwoModulesLong) {
    const struct {
        double angleDeg;
        Turn turn;
        int rotateCode; // -1: none
    } cases[] = {{0, Turn::none, -1},
                 {30, Turn::none, -1},
                 {75, Turn::quarter, cv::ROTATE_90_CLOCKWISE},
                 {120, Turn::half, cv::ROTATE_180},
                 {160, Turn::threeQuarters, cv::ROTATE_90_COUNTERCLOCKWISE}};
    for (const auto& c : cases) {
        const SmearedSheet upright = smearedSheet(true, c.angleDeg, 7.0);
        cv::Mat image = upright.image;
        if (c.rotateCode >= 0) {
            cv::rotate(upright.image, image, c.rotateCode);
        }
        SCOPED_TRACE(testing::Message() << "smear " << c.angleDeg << " deg, turn " << turnDegrees(c.turn));
        EXPECT_FALSE(readQrCode(image).has_value());
        EXPECT_FALSE(readQrCodeHarder(image, withoutDeblurring()).has_value());
        const auto found = readQrCodeHarder(image);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->text, kText);
        EXPECT_EQ(turnFromQrCorners(found->corners), c.turn);
        const cv::Point2f back = uprightPoint(found->centre(), image.size(), c.turn);
        EXPECT_NEAR(back.x, upright.codeCentre.x, 4);
        EXPECT_NEAR(back.y, upright.codeCentre.y, 4);
    }
}

// The smeared sheet's code is not read with `without` (the engine's tuning short of one step) and
// is read, at its place, with the engine's own tuning.
void expectReadOnlyByDefault(const SmearedSheet& sheet, const QrHardTuning& without) {
    EXPECT_FALSE(readQrCodeHarder(sheet.image, without).has_value());
    const auto found = readQrCodeHarder(sheet.image);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->text, kText);
    EXPECT_NEAR(found->centre().x, sheet.codeCentre.x, 4);
    EXPECT_NEAR(found->centre().y, sheet.codeCentre.y, 4);
}

// A lens out of focus spreads each module over a disc about a module in radius: neither the
// sharpened look, the smears nor the Gaussian focus blurs read it; the disc's own kernel does, on the
// coarse corner grid or the finer one.
TEST(QrDeblur, ReadsACodeOutOfFocusByADisc) {
    QrHardTuning withoutDiscs;
    withoutDiscs.deblurring.focusDiskRadiiModules.clear();
    for (const double radius : {3.0, 3.3}) {
        SCOPED_TRACE(testing::Message() << "disc of " << radius << " px");
        const SmearedSheet sheet = smearedSheet(true, 0, 1.0, 0, radius);
        EXPECT_FALSE(readQrCode(sheet.image).has_value());
        expectReadOnlyByDefault(sheet, withoutDiscs);
    }
    // A disc's restoration finds nothing where there is no code.
    EXPECT_FALSE(readQrCodeHarder(smearedSheet(false, 0, 1.0, 0, 3.0).image).has_value());
}

// A phone's smear comes on top of its lens blur: a smear alone, or a focus blur alone, undone leaves
// the code unread; the smear spread by the focus blur reads.
TEST(QrDeblur, ReadsACodeSmearedAndOutOfFocus) {
    QrHardTuning bareSmears;
    bareSmears.deblurring.smearFocusSigmaModules = 0;
    for (const double angleDeg : {30.0, 75.0, 120.0, 160.0}) {
        SCOPED_TRACE(testing::Message() << "smear " << angleDeg << " deg");
        // A smear of 2.3 modules over a focus blur of a third of a module.
        const SmearedSheet sheet = smearedSheet(true, angleDeg, 7.0, 1.1);
        expectReadOnlyByDefault(sheet, bareSmears);
    }
}

// A small code shaken across its diagonal over more than three modules (10 px at 3 px a module): the
// shorter smears undone leave it unread, the longest ones, tried last, read it.
TEST(QrDeblur, ReadsACodeSmearedOverThreeModules) {
    QrHardTuning shortSmears;
    shortSmears.deblurring.longMotionLengthsModules.clear();
    for (const double angleDeg : {45.0, 65.0}) {
        SCOPED_TRACE(testing::Message() << "smear " << angleDeg << " deg");
        const SmearedSheet sheet = smearedSheet(true, angleDeg, 10.0);
        expectReadOnlyByDefault(sheet, shortSmears);
    }
}

// Blurring by both kernels in turn is one kernel: convolving an image with it equals convolving with
// each; it keeps its light and its centre.
TEST(QrDeblur, CombinedKernelIsBothBlursInTurn) {
    const cv::Mat smear = motionKernel(35 * kDegree, 9.0), focus = gaussianKernel(1.4);
    const cv::Mat both = combinedKernel(smear, focus);
    EXPECT_NEAR(cv::sum(both)[0], 1.0, 1e-5);
    EXPECT_EQ(both.rows, smear.rows + 2 * (focus.rows / 2));
    cv::Mat code;
    cv::resize(codeModules(), code, {}, 4, 4, cv::INTER_NEAREST);
    cv::Mat image, once, twice;
    code.convertTo(image, CV_32F);
    cv::copyMakeBorder(image, image, 20, 20, 20, 20, cv::BORDER_CONSTANT, cv::Scalar(225));
    cv::filter2D(image, once, -1, both, {-1, -1}, 0, cv::BORDER_CONSTANT);
    cv::filter2D(image, twice, -1, smear, {-1, -1}, 0, cv::BORDER_CONSTANT);
    cv::filter2D(twice, twice, -1, focus, {-1, -1}, 0, cv::BORDER_CONSTANT);
    const cv::Rect inside(20, 20, code.cols, code.rows); // away from the zero border's spill
    EXPECT_LT(cv::norm(once(inside), twice(inside), cv::NORM_INF), 0.05);
}

// Nothing is invented: the smeared sheet without its code, and a square of random dark and light
// modules where the code would be (it passes the look for a QR-like region, and still reads nothing).
TEST(QrDeblur, NoCodeGivesNothing) {
    EXPECT_FALSE(readQrCodeHarder(smearedSheet(false, 30, 7.0).image).has_value());

    cv::Mat modules(33, 33, CV_8UC1);
    cv::RNG rng(17);
    rng.fill(modules, cv::RNG::UNIFORM, 0, 2);
    cv::Mat square;
    cv::resize(modules * 185 + 40, square, {}, 4, 4, cv::INTER_NEAREST);
    cv::Mat patch(400, 400, CV_8UC1, cv::Scalar(230));
    square.copyTo(patch(cv::Rect(200, 40, square.cols, square.rows)));
    cv::filter2D(patch, patch, -1, motionKernel(40 * kDegree, 8.0));
    cv::Mat even;
    patch.convertTo(even, CV_32F, 255.0 / 230.0);
    ASSERT_TRUE(qrLikeRegion(even, 4.0, {}).has_value());
    EXPECT_FALSE(readQrDeblurred(even, 4.0).has_value());

    // Bad input: empty, several channels, no module size.
    EXPECT_FALSE(readQrDeblurred(cv::Mat(), 4.0).has_value());
    EXPECT_FALSE(readQrDeblurred(cv::Mat(400, 400, CV_32FC3, cv::Scalar::all(255)), 4.0).has_value());
    EXPECT_FALSE(readQrDeblurred(even, 0.0).has_value());
}

// The gate: the code's own box is found where it lies; plain paper, printed rings and a dark blot
// (the desk beside the paper) show nothing QR-like.
TEST(QrDeblur, FindsOnlyQrLikeRegions) {
    cv::Mat modules(32, 32, CV_8UC1);
    cv::RNG rng(3);
    rng.fill(modules, cv::RNG::UNIFORM, 0, 2);
    cv::Mat square;
    cv::resize(modules * 255, square, {}, 4, 4, cv::INTER_NEAREST);
    cv::Mat paper(400, 400, CV_32F, cv::Scalar(255));
    cv::Mat withCode = paper.clone();
    square.convertTo(withCode(cv::Rect(230, 30, 128, 128)), CV_32F);
    const auto box = qrLikeRegion(withCode, 4.0, {});
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->x, 230, 4);
    EXPECT_NEAR(box->y, 30, 4);

    cv::Mat rings = paper.clone();
    for (int y = 20; y < 400; y += 24) {
        for (int x = 20; x < 400; x += 24) {
            cv::circle(rings, {x, y}, 8, cv::Scalar(90), 1, cv::LINE_AA);
        }
    }
    cv::Mat blot = paper.clone();
    blot(cv::Rect(250, 0, 150, 400)).setTo(20);
    for (const cv::Mat& plain : {paper, rings, blot}) {
        EXPECT_FALSE(qrLikeRegion(plain, 4.0, {}).has_value());
    }
}

// The smear's direction comes from the gradients of the code it smeared; an unsmeared code shows none.
TEST(QrDeblur, EstimatesTheSmearDirection) {
    cv::Mat code;
    cv::resize(codeModules(), code, {}, 4, 4, cv::INTER_NEAREST);
    cv::Mat sharp;
    code.convertTo(sharp, CV_32F);
    EXPECT_LT(estimateMotionBlur(sharp).anisotropy, QrDeblurTuning{}.minAnisotropy);
    for (const double angleDeg : {0.0, 25.0, 60.0, 90.0, 135.0, 170.0}) {
        cv::Mat smeared;
        cv::filter2D(sharp, smeared, -1, motionKernel(angleDeg * kDegree, 8.0), {-1, -1}, 0,
                     cv::BORDER_REPLICATE);
        const MotionBlur blur = estimateMotionBlur(smeared);
        EXPECT_GE(blur.anisotropy, QrDeblurTuning{}.minAnisotropy) << angleDeg;
        // Angles are taken modulo a half turn.
        double off = std::fmod(std::abs(blur.angleRad / kDegree - angleDeg), 180.0);
        off = std::min(off, 180.0 - off);
        EXPECT_LT(off, 8.0) << angleDeg;
    }
}

// The Wiener filter under the right kernel gives a smeared code its modules back: read at their
// centres against the midpoint of ink and paper, far fewer are wrong than on the smeared code. Kernels
// keep their light (they sum to one).
TEST(QrDeblur, WienerUndoesAKnownSmear) {
    const cv::Mat modules = codeModules();
    cv::Mat code;
    cv::resize(modules, code, {}, 4, 4, cv::INTER_NEAREST);
    cv::Mat sharp;
    code.convertTo(sharp, CV_32F);
    constexpr int border = 16;
    cv::copyMakeBorder(sharp, sharp, border, border, border, border, cv::BORDER_CONSTANT, cv::Scalar(225));
    const auto wrongModules = [&modules](const cv::Mat& image) {
        int wrong = 0;
        for (int y = 0; y < modules.rows; ++y) {
            for (int x = 0; x < modules.cols; ++x) {
                const bool dark = image.at<float>(border + 4 * y + 2, border + 4 * x + 2) < 132.5f;
                wrong += dark != (modules.at<uchar>(y, x) < 132);
            }
        }
        return wrong;
    };
    EXPECT_NEAR(cv::sum(gaussianKernel(1.5))[0], 1.0, 1e-4);
    for (const cv::Mat& kernel :
         {motionKernel(0, 10.0), motionKernel(90 * kDegree, 10.0), motionKernel(45 * kDegree, 13.0)}) {
        EXPECT_NEAR(cv::sum(kernel)[0], 1.0, 1e-4);
        cv::Mat blurred;
        cv::filter2D(sharp, blurred, -1, kernel, {-1, -1}, 0, cv::BORDER_REPLICATE);
        const cv::Mat restored = wienerDeconvolve(blurred, kernel, 0.01);
        ASSERT_EQ(restored.size(), sharp.size());
        const int before = wrongModules(blurred), after = wrongModules(restored);
        EXPECT_GT(before, 40);
        EXPECT_LT(after, before / 4);
        EXPECT_NEAR(cv::mean(restored)[0], cv::mean(blurred)[0], 1.0);
    }
}

} // namespace

// A small photo's shake is longer: a smear of nearly three modules (8.5 px at 3 px a module) over a
// focus blur of a third of a module. The smears spread by the focus blur that are tried first stop
// at two and a half modules; the last look, at and a few degrees either side of the measured
// direction with the longer smears, reads it.
TEST(QrDeblur, ReadsACodeSmearedLongerThanTheFocusSmearsTriedFirst) {
    QrHardTuning firstSmearsOnly;
    firstSmearsOnly.deblurring.smearAngleOffsetsRad.clear();
    for (const double angleDeg : {20.0, 50.0, 110.0, 140.0}) {
        SCOPED_TRACE(testing::Message() << "smear " << angleDeg << " deg");
        expectReadOnlyByDefault(smearedSheet(true, angleDeg, 8.5, 1.1), firstSmearsOnly);
    }
}
