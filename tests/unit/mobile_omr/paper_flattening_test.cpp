// The preview, the corner estimate, the crop and the output folder of the on-device reader.

#include "omr_data/sources/mobile_omr/mobile_omr_processor.h"
#include "tests/unit/mobile_omr/answer_sheet_drawing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

using namespace sheet_drawing;

namespace {

// Gives each test its own temporary folder, which QTemporaryDir removes with the fixture, so
// images and cache files of one test cannot meet those of another.
class PaperFlattening : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    QString path(const QString& name) const { return scratch.filePath(name); }
    // Names a folder without creating it, so a test that passes it to _detectPaperSync also relies
    // on the reader to make it.
    QString cacheDir() const { return path(QStringLiteral("cache")); }
};

// Every pixel names its own source position: B, G = column low and high byte, R = row low byte.
cv::Mat positionCoded(int width, int height) {
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Column 1000 is stored as B = 232 and G = 3, and 232 + 256 * 3 gives 1000 back. Rows
            // keep their low byte alone, so row 300 reads as 44.
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(x & 0xFF, x >> 8, y & 0xFF);
        }
    }
    return image;
}

void expectCorners(const CornerPairs& actual, const CornerPairs& expected, double tolerance) {
    // A fatal failure leaves this helper but not the calling test; it is needed here because the
    // loop indexes expected by the size of actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i][0], expected[i][0], tolerance) << "corner " << i << " x";
        EXPECT_NEAR(actual[i][1], expected[i][1], tolerance) << "corner " << i << " y";
    }
}

// Fractions of width and height, clockwise from the top left: the answer expected when no usable
// paper is found.
const CornerPairs kDefaultCorners = {{0.06, 0.08}, {0.94, 0.08}, {0.94, 0.92}, {0.06, 0.92}};

} // namespace

TEST_F(PaperFlattening, PreviewIsCappedAt1200PixelsWide) {
    struct Case {
        int width, height, previewWidth, previewHeight;
    };
    // Heights follow the width's scale, rounded to nearest: 3001 * 1200 / 1201 is about 2998.5 and
    // becomes 2999, where truncating would give 2998. Widths of 1200 or less keep their size.
    for (const Case c : {Case{4000, 3000, 1200, 900}, Case{1999, 1333, 1200, 800}, Case{1000, 700, 1000, 700},
                         Case{1200, 50, 1200, 50}, Case{1201, 3001, 1200, 2999}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const cv::Mat source = positionCoded(c.width, c.height);
        const cv::Mat preview = MobileOmrProcessor::_previewOf(source);
        ASSERT_EQ(preview.cols, c.previewWidth);
        ASSERT_EQ(preview.rows, c.previewHeight);
        // Nearest pixel by exact integer indices: column floor(x * w / 1200), row floor(y * h / h').
        for (int y = 0; y < preview.rows; y += 7) {
            for (int x = 0; x < preview.cols; x += 3) {
                // The division must truncate: at 1999 pixels wide, preview column 3 maps to 3 *
                // 1999 / 1200 = 4.99, so source column 4, not 5.
                const int sx = static_cast<int>(static_cast<long long>(x) * c.width / c.previewWidth);
                const int sy = static_cast<int>(static_cast<long long>(y) * c.height / c.previewHeight);
                const cv::Vec3b p = preview.at<cv::Vec3b>(y, x);
                ASSERT_EQ(p[0] + 256 * p[1], sx) << "at " << x << "," << y;
                ASSERT_EQ(p[2], sy & 0xFF) << "at " << x << "," << y;
            }
        }
    }
}

TEST_F(PaperFlattening, LargePhotographGivesA1200By900PreviewFile) {
    cv::Mat photo(3000, 4000, CV_8UC3, cv::Scalar::all(30));
    photo(cv::Rect(800, 500, 2400, 2000)).setTo(cv::Scalar::all(235));
    const QString image = writeImage(path(QStringLiteral("photo.jpg")), photo);

    const MobileDetectionRecord record = MobileOmrProcessor::_detectPaperSync(cacheDir(), image, {});
    EXPECT_EQ(record.previewWidth, 1200);
    EXPECT_EQ(record.previewHeight, 900);
    const cv::Mat preview = readImage(record.sourcePreviewPath);
    EXPECT_EQ(preview.cols, 1200);
    EXPECT_EQ(preview.rows, 900);
    EXPECT_GE(record.processingMs, 1);
    EXPECT_LE(record.processingMs, 99999);
    // The two prefixes are 8 and 9 characters long; the mid() calls below cut them off by those
    // lengths, so a renamed prefix needs its number changed too.
    EXPECT_TRUE(QFileInfo(record.sourcePreviewPath).fileName().startsWith(QStringLiteral("mob_src_")));
    EXPECT_TRUE(QFileInfo(record.flatImagePath).fileName().startsWith(QStringLiteral("mob_flat_")));
    // Both files of one detection carry the same time stamp.
    EXPECT_EQ(QFileInfo(record.sourcePreviewPath).fileName().mid(8),
              QFileInfo(record.flatImagePath).fileName().mid(9));
}

TEST_F(PaperFlattening, EstimatesTheBrightPaperBox) {
    struct Case {
        const char* name;
        cv::Scalar background;
        cv::Rect2d paper; // fractions of the frame; empty = none
        CornerPairs expected;
        // Defaults and held edges are exact, hence 1e-12. Edges measured from every 7th pixel can
        // be off by a step, 7 / 800 = 0.009 across or 7 / 600 = 0.012 down, which 0.015 covers.
        double tolerance;
    };
    // The narrow box runs from 0.4 to 0.6. Held to the 0.35 and 0.65 limits of the cases before
    // it, it would be 0.3 wide and pass for a sheet, so expecting the defaults pins the quarter
    // test to the measured box, before those limits apply.
    const std::vector<Case> cases = {
        // No pixel above 145.
        {"uniformly dark", cv::Scalar::all(140), {}, kDefaultCorners, 1e-12},
        {"sheet in the middle half",
         cv::Scalar::all(0),
         {0.25, 0.25, 0.5, 0.5},
         {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}},
         0.015},
        {"sheet filling the frame is held inside 0.02 .. 0.98",
         cv::Scalar::all(0),
         {0.0, 0.0, 1.0, 1.0},
         {{0.02, 0.02}, {0.98, 0.02}, {0.98, 0.98}, {0.02, 0.98}},
         1e-12},
        {"sheet in the top-left is stretched to 0.65",
         cv::Scalar::all(0),
         {0.05, 0.05, 0.45, 0.45},
         {{0.05, 0.05}, {0.65, 0.05}, {0.65, 0.65}, {0.05, 0.65}},
         0.015},
        {"sheet far right starts no later than 0.35",
         cv::Scalar::all(0),
         {0.6, 0.1, 0.38, 0.8},
         {{0.35, 0.1}, {0.98, 0.1}, {0.98, 0.9}, {0.35, 0.9}},
         0.015},
        {"bright box narrower than a quarter",
         cv::Scalar::all(0),
         {0.4, 0.1, 0.2, 0.8},
         kDefaultCorners,
         1e-12},
        {"bright box lower than a quarter", cv::Scalar::all(0), {0.1, 0.4, 0.8, 0.2}, kDefaultCorners, 1e-12},
    };
    for (const Case& c : cases) {
        // Failures inside expectCorners are reported at the helper's own lines, so the trace is
        // what tells which case broke.
        SCOPED_TRACE(c.name);
        cv::Mat frame(600, 800, CV_8UC3, c.background);
        if (c.paper.area() > 0) {
            // Rounding keeps a product such as 0.6 * 800 from losing a pixel if it lands just
            // under the whole number.
            frame(cv::Rect(cvRound(c.paper.x * 800), cvRound(c.paper.y * 600), cvRound(c.paper.width * 800),
                           cvRound(c.paper.height * 600)))
                .setTo(cv::Scalar::all(250));
        }
        expectCorners(MobileOmrProcessor::_estimatePaperCorners(frame), c.expected, c.tolerance);
    }
}

TEST_F(PaperFlattening, FewerThanFortyBrightSamplesIsNoPaper) {
    // Every 7th pixel on 800 x 600: the two white patches hold 25 + 4 samples, too few for a sheet,
    // although together they make the bright box wide and high enough.
    cv::Mat frame(600, 800, CV_8UC3, cv::Scalar::all(0));
    // Multiples of 7 inside this patch are 56, 63, 70, 77 and 84 both ways, which makes 5 x 5
    // samples.
    frame(cv::Rect(50, 50, 40, 40)).setTo(cv::Scalar::all(255));
    // Columns 700 and 707 with rows 504 and 511 add four samples. The joint box then spans 651 of
    // 800 columns and 455 of 600 rows, so the count of 29 is what rejects it.
    frame(cv::Rect(700, 500, 14, 14)).setTo(cv::Scalar::all(255));
    expectCorners(MobileOmrProcessor::_estimatePaperCorners(frame), kDefaultCorners, 1e-12);
}

TEST_F(PaperFlattening, CropsTheBoundingBoxOfTheCorners) {
    const cv::Mat image = positionCoded(1000, 800);
    const cv::Mat flat =
        MobileOmrProcessor::_cropToCorners(image, {{0.1, 0.2}, {0.9, 0.25}, {0.85, 0.8}, {0.15, 0.75}});
    // The smallest and largest coordinates come from different corners: x from 0.1 to 0.9 gives
    // columns 100 to 900, y from 0.2 to 0.8 gives rows 160 to 640. The slanted outline is cut out,
    // not straightened.
    ASSERT_EQ(flat.cols, 800);
    ASSERT_EQ(flat.rows, 480);
    const cv::Vec3b origin = flat.at<cv::Vec3b>(0, 0);
    EXPECT_EQ(origin[0] + 256 * origin[1], 100);
    EXPECT_EQ(origin[2], 160);
}

TEST_F(PaperFlattening, CropRoundsHalvesAwayFromZeroAndKeepsTenPixels) {
    const cv::Mat image = positionCoded(100, 100);
    // 12.5 -> 13 and 37.5 -> 38 (a banker's rounding would give 12 and 38).
    const cv::Mat half = MobileOmrProcessor::_cropToCorners(image, {{0.125, 0.375}, {0.625, 0.875}});
    // The far edges round the same way, 62.5 to 63 and 87.5 to 88, so the size stays 50. These
    // fractions are exact in binary, which makes them true ties.
    EXPECT_EQ(half.cols, 50);
    EXPECT_EQ(half.rows, 50);
    EXPECT_EQ(half.at<cv::Vec3b>(0, 0)[0], 13);
    EXPECT_EQ(half.at<cv::Vec3b>(0, 0)[2], 38);
    // A corner set that is almost a point still gives 10 x 10 pixels.
    const cv::Mat point =
        MobileOmrProcessor::_cropToCorners(image, {{0.5, 0.5}, {0.51, 0.5}, {0.51, 0.51}, {0.5, 0.51}});
    // The corners lie one pixel apart, at 50 and 51, so the minimum decides the size here.
    EXPECT_EQ(point.cols, 10);
    EXPECT_EQ(point.rows, 10);
    // Far outside corners are held at the image's edges.
    const cv::Mat all = MobileOmrProcessor::_cropToCorners(image, {{-3.0, -1e300}, {7.0, 1e300}});
    // 1e300 times the image size fits no integer type, so the limit has to be applied while the
    // value is still a double.
    EXPECT_EQ(all.cols, 100);
    EXPECT_EQ(all.rows, 100);
}

TEST_F(PaperFlattening, CropThatCannotKeepTenPixelsIsAnArgumentError) {
    // Both corners at x = 1.0 put the left edge at column 100, where no columns remain to widen
    // into. The second call does the same with rows, and the third has an image just 9 pixels
    // wide.
    EXPECT_THROW(MobileOmrProcessor::_cropToCorners(positionCoded(100, 100), {{1.0, 0.1}, {1.0, 0.9}}),
                 std::invalid_argument);
    EXPECT_THROW(MobileOmrProcessor::_cropToCorners(positionCoded(100, 100), {{0.1, 1.0}, {0.9, 1.0}}),
                 std::invalid_argument);
    EXPECT_THROW(MobileOmrProcessor::_cropToCorners(positionCoded(9, 100), {{0.0, 0.0}, {1.0, 1.0}}),
                 std::invalid_argument);
}

TEST_F(PaperFlattening, FourGivenCornersAreManualOthersAreEstimated) {
    cv::Mat frame(600, 800, CV_8UC3, cv::Scalar::all(0));
    frame(cv::Rect(200, 150, 400, 300)).setTo(cv::Scalar::all(250));
    const QString image = writeImage(path(QStringLiteral("frame.png")), frame);

    const CornerPairs whole = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const MobileDetectionRecord manual = MobileOmrProcessor::_detectPaperSync(cacheDir(), image, whole);
    EXPECT_EQ(manual.cornersSource, QStringLiteral("manual"));
    // Tolerance zero: given corners come back unchanged, without the 0.02 to 0.98 limits that
    // estimated ones get.
    expectCorners(manual.corners, whole, 0.0);
    const cv::Mat flat = readImage(manual.flatImagePath);
    EXPECT_EQ(flat.cols, 800);
    EXPECT_EQ(flat.rows, 600);

    // Three corners are ignored, not completed: the result is the bright box, although the given
    // points reach the frame's edges.
    const MobileDetectionRecord three =
        MobileOmrProcessor::_detectPaperSync(cacheDir(), image, {{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(three.cornersSource, QStringLiteral("auto"));
    expectCorners(three.corners, {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}, 0.015);
    const cv::Mat estimatedFlat = readImage(three.flatImagePath);
    // Sampled columns inside the paper run from 203 to 595 and rows from 154 to 448, a box of
    // about 392 x 294, so the crop may fall short of 400 x 300 by several pixels.
    EXPECT_NEAR(estimatedFlat.cols, 400, 12);
    EXPECT_NEAR(estimatedFlat.rows, 300, 12);

    const MobileDetectionRecord none = MobileOmrProcessor::_detectPaperSync(cacheDir(), image, {});
    EXPECT_EQ(none.cornersSource, QStringLiteral("auto"));
}

TEST_F(PaperFlattening, DarkImageGetsTheDefaultCorners) {
    const QString image =
        writeImage(path(QStringLiteral("dark.png")), cv::Mat(300, 400, CV_8UC3, cv::Scalar::all(60)));
    const MobileDetectionRecord record = MobileOmrProcessor::_detectPaperSync(cacheDir(), image, {});
    // The fallback is labelled "auto" like a real estimate, so cornersSource does not tell whether
    // paper was found.
    EXPECT_EQ(record.cornersSource, QStringLiteral("auto"));
    expectCorners(record.corners, kDefaultCorners, 1e-12);
}

TEST_F(PaperFlattening, WritesIntoTheCacheFolderCreatingItAndLeavingNoProbe) {
    const QString nested = path(QStringLiteral("a/b/velumo_omr_cache"));
    // Comparing QDir objects rather than strings lets two spellings of the same folder count as
    // equal.
    EXPECT_EQ(QDir(MobileOmrProcessor::_resolveWritableDir(nested)), QDir(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    // Hidden entries are listed too, so a leftover probe file fails the test even if its name
    // starts with a dot.
    EXPECT_TRUE(QDir(nested).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(PaperFlattening, UnwritableCacheFolderIsAnErrorAndNothingIsWrittenBesideTheImage) {
    // Tests may run as root, for whom a read-only folder is still writable; a folder below a regular
    // file can be created by nobody, so it stands in for a cache folder we may not write to.
    QFile blocker(path(QStringLiteral("not_a_folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = path(QStringLiteral("not_a_folder/sub"));

    // The image gets a folder of its own, apart from the blocker file, so the listing at the end
    // can be compared with one exact name.
    QDir().mkpath(path(QStringLiteral("exam")));
    const QString image =
        writeImage(path(QStringLiteral("exam/sheet.png")), drawFlatSheet(cv::Size(300, 400), 10, 4, {}));
    EXPECT_THROW(MobileOmrProcessor::_resolveWritableDir(unwritable), std::runtime_error);
    EXPECT_THROW(MobileOmrProcessor::_detectPaperSync(unwritable, image, {}), std::runtime_error);
    // An unusable cache folder must not make the reader fall back to the image's folder: after the
    // failed detection it still holds just the sheet.
    EXPECT_EQ(QDir(path(QStringLiteral("exam"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("sheet.png")});
}
