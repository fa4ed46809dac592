// Reading whole sheets through the reader's public entries: the answers, the flags, the score, the
// overlay, camera orientation, failures and parallel use.

#include "imageio/image_io.h"
#include "omr_data/sources/mobile_omr/mobile_omr_processor.h"
#include "omr_domain/failures/single_image_scan_exception.h"
#include "tests/support/await_task.h"
#include "tests/support/jpeg_exif.h"
#include "tests/unit/mobile_omr/answer_sheet_drawing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <thread>
#include <typeinfo>

using namespace sheet_drawing;
using test_support::awaitTask;

namespace {

// The blank questions, the double mark and the expected score further down are written for exactly
// 30 questions and 5 choices, so changing either number means working those values out again.
constexpr int kQuestions = 30;
constexpr int kChoices = 5;

// The key runs 0, 1, 2, 3, 4 and starts over, so question index 7 has the answer 2. With
// wrongsPerPenalty at 4, two wrong answers cost half a point.
ExamTemplate thirtyQuestionTemplate() {
    ExamTemplate t;
    t.templateId = QStringLiteral("tpl-test");
    t.templateTitle = QStringLiteral("Deneme Sınavı 9A");
    t.questionCount = kQuestions;
    t.choiceCount = kChoices;
    for (int i = 0; i < kQuestions; ++i) {
        t.answerKey.append(i % kChoices);
    }
    t.wrongsPerPenalty = 4.0;
    return t;
}

// Question i is marked i mod 5 (the key's answer), except: question 1 marked E (wrong), questions
// 4, 12 and 23 left blank, and question 8 marked twice, B darker than D.
std::vector<Mark> thirtyQuestionMarks() {
    std::vector<Mark> marks;
    for (int i = 0; i < kQuestions; ++i) {
        if (i == 3 || i == 11 || i == 22) {
            continue;
        }
        if (i == 7) {
            // The third value is the disc's grey level, where lower is darker: B at 20 must win
            // over D at 30, yet the gap is small enough that the question has to be flagged.
            marks.push_back({7, 1, 20});
            marks.push_back({7, 3, 30});
            continue;
        }
        marks.push_back({i, i == 0 ? 4 : i % kChoices});
    }
    return marks;
}

// Must change together with thirtyQuestionMarks: it starts from the key's pattern and then
// overwrites the same exceptions.
ChoiceList expectedChoices() {
    ChoiceList choices;
    for (int i = 0; i < kQuestions; ++i) {
        choices.append(i % kChoices);
    }
    choices[0] = 4;
    choices[3] = choices[11] = choices[22] = std::nullopt;
    // B (1) is the darker mark, but the key for index 7 is 7 % 5 = 2, so this question counts as
    // wrong as well as ambiguous.
    choices[7] = 1;
    return choices;
}

// Corners are fractions of the image, clockwise from the top left, so these four keep the full
// picture.
const QList<PaperCorner> kWholeFrame = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Where the flat sheet lies in the preview for a set of corners (the crop's own rounding rule).
cv::Rect flatAreaOf(cv::Size size, const CornerPairs& c) {
    // Slanted corners give their enclosing upright box. Width and height are rounded from the
    // difference, not from the rounded edges: at 1000 pixels, edges 0.1004 and 0.9006 give a left
    // of 100 and a width of 800, whereas subtracting the rounded edges would give 801.
    const double left = std::min({c[0][0], c[1][0], c[2][0], c[3][0]});
    const double right = std::max({c[0][0], c[1][0], c[2][0], c[3][0]});
    const double top = std::min({c[0][1], c[1][1], c[2][1], c[3][1]});
    const double bottom = std::max({c[0][1], c[1][1], c[2][1], c[3][1]});
    return {static_cast<int>(std::round(size.width * left)), static_cast<int>(std::round(size.height * top)),
            static_cast<int>(std::round((right - left) * size.width)),
            static_cast<int>(std::round((bottom - top) * size.height))};
}

// The overlay colour (RGB) nearest to the mean colour on a bubble's outline.
enum class Outline { amber, green, grey };
// Averages the overlay under a one-pixel ring and picks the palette entry at the smallest
// distance, so JPEG noise and smoothed edges do not matter as an exact colour match would make
// them.
Outline outlineAt(const cv::Mat& overlay, BubbleGrid::Point at, int radius) {
    cv::Mat ring(overlay.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(ring, cv::Point(at.x, at.y), radius, cv::Scalar(255), 1);
    const cv::Scalar bgr = cv::mean(overlay, ring);
    // The triples are in OpenCV's blue, green, red order, so amber {11, 158, 245} is RGB (245,
    // 158, 11).
    const std::pair<Outline, cv::Scalar> palette[] = {
        {Outline::amber, {11, 158, 245}}, {Outline::green, {129, 185, 16}}, {Outline::grey, {184, 163, 148}}};
    Outline nearest = Outline::grey;
    // Larger than any distance between two 8-bit colours (about 442), so the first entry always
    // replaces it.
    double best = 1e18;
    for (const auto& [name, colour] : palette) {
        const double d = cv::norm(bgr - colour);
        if (d < best) {
            best = d;
            nearest = name;
        }
    }
    return nearest;
}

class SheetReading : public ::testing::Test {
protected:
    void SetUp() override { test_support::ensureCoreApplication(); }
    // GoogleTest builds a new fixture for each test, so every test starts with its own empty
    // folder, which is deleted when the fixture goes.
    QTemporaryDir scratch;
    QString path(const QString& name) const { return scratch.filePath(name); }
    // Nothing in the fixture creates this folder; the reader has to do so on first use.
    QString cacheDir() const { return path(QStringLiteral("cache")); }
};

} // namespace

// Runs the same marks through both ways of locating the paper, so the answers, the score and the
// overlay must not depend on where the corners came from.
TEST_F(SheetReading, ReadsDrawnMarksScoresThemAndDrawsTheOverlay) {
    const ExamTemplate exam = thirtyQuestionTemplate();
    struct Case {
        const char* name;
        bool manualCorners;
    };
    for (const Case c : {Case{"paper found on a dark table", false}, Case{"four corners given", true}}) {
        SCOPED_TRACE(c.name);
        cv::Mat photo;
        cv::Rect flatArea;
        CornerPairs expectedCorners;
        // The drawing fills the frame, so the crop must keep the full 1000 x 1400 pixels.
        if (c.manualCorners) {
            photo = drawFlatSheet(cv::Size(1000, 1400), kQuestions, kChoices, thirtyQuestionMarks());
            flatArea = cv::Rect(0, 0, 1000, 1400);
            expectedCorners = MobileOmrProcessor::_cornerPairsOf(kWholeFrame);
        } else {
            // The paper's edges lie between the estimate's sampling points (every 13th pixel), so the
            // camera's JPEG noise cannot move the bright box.
            photo = cv::Mat(1500, 1100, CV_8UC3, cv::Scalar::all(30));
            // A rectangle built from two points leaves out the second one, so the paper measures
            // 830 x 1275 pixels.
            photo(cv::Rect(cv::Point(136, 110), cv::Point(966, 1385))).setTo(cv::Scalar::all(kPaper));
            // The corners are estimated before the marks are drawn, because the bubbles must sit
            // on the grid of the area the reader will crop. Placing them by the paper's true edges
            // would shift them by the estimate's error.
            expectedCorners = MobileOmrProcessor::_estimatePaperCorners(photo);
            flatArea = flatAreaOf(photo.size(), expectedCorners);
            drawMarks(photo, flatArea, kQuestions, kChoices, thirtyQuestionMarks());
        }
        const QString image = writeImage(path(QStringLiteral("sinif 9A.sheet.jpg")), photo);
        // Without corners the reader has to find the paper itself.
        const auto corners = c.manualCorners ? std::optional(kWholeFrame) : std::nullopt;

        const OmrSheetResult r = awaitTask(
            MobileOmrProcessor::readSheet(cacheDir(), corners, image, QStringLiteral("10007"), exam));

        EXPECT_EQ(r.detectedChoices, expectedChoices());
        // 25 right, question 1 and the double-marked question 8 wrong, three blank: 25 - 2 / 4.
        EXPECT_EQ(r.correctCount, 25);
        EXPECT_EQ(r.wrongCount, 2);
        EXPECT_EQ(r.blankCount, 3);
        EXPECT_DOUBLE_EQ(r.netScore, 24.5);

        // The three blanks must not be flagged, only the double mark. The assertion stops the test
        // here, since front() on an empty list is undefined.
        ASSERT_EQ(r.suspectStrips.size(), 1);
        const SuspectStrip& strip = r.suspectStrips.front();
        EXPECT_EQ(strip.questionIndex, 7);
        EXPECT_EQ(strip.kind, SuspectKind::ambiguous);
        // Only the winning choice is listed, although D is dark too; D shows up in the levels
        // alone.
        EXPECT_EQ(strip.choices, QList<int>{1});
        EXPECT_TRUE(strip.patch.isEmpty());
        EXPECT_FALSE(strip.resolved);
        EXPECT_FALSE(strip.resolvedChoice.has_value());
        // Darkness per choice: high for the two pencil marks (the discs fill most of the sampled
        // circle), near 0.06 for the empty bubbles.
        ASSERT_EQ(strip.levels.size(), kChoices);
        for (int j = 0; j < kChoices; ++j) {
            // A level is (255 - luminance) / 255, so 0.6 means a mean luminance below 102 and 0.12
            // one above about 224.
            if (j == 1 || j == 3) {
                EXPECT_GT(strip.levels[j], 0.6) << j;
            } else {
                EXPECT_LT(strip.levels[j], 0.12) << j;
            }
        }

        EXPECT_EQ(r.cornersSource, c.manualCorners ? QStringLiteral("manual") : QStringLiteral("auto"));
        QList<double> flatCorners;
        for (const CornerPair& p : expectedCorners) {
            flatCorners << p[0] << p[1];
        }
        // The comparison is exact, so the reader's estimate on the saved, marked JPEG must equal
        // the one made above on the unmarked pixels.
        EXPECT_EQ(r.paperCorners, flatCorners);

        ASSERT_TRUE(r.flatImagePath && r.overlayImagePath);
        const cv::Mat flat = readImage(*r.flatImagePath);
        // Holds only while flatAreaOf rounds the same way as the reader's crop.
        EXPECT_EQ(flat.size(), flatArea.size());
        EXPECT_TRUE(QFileInfo(*r.overlayImagePath).fileName().startsWith(QStringLiteral("mob_overlay_")));
        EXPECT_EQ(QDir(QFileInfo(*r.overlayImagePath).absolutePath()), QDir(cacheDir()));
        const cv::Mat overlay = readImage(*r.overlayImagePath);
        // The bubble positions below are computed from the flat image but looked up in the
        // overlay, so the two sizes must agree before going on.
        ASSERT_EQ(overlay.size(), flat.size());
        const BubbleGrid grid = bubbleGridFor(flat.cols, flat.rows, kQuestions, kChoices);
        // Green marks the choice that was read, not a correct one: question 1 was read as E while
        // its key is A, and A stays grey.
        EXPECT_EQ(outlineAt(overlay, grid.centre(0, 4), grid.radius), Outline::green);
        EXPECT_EQ(outlineAt(overlay, grid.centre(0, 0), grid.radius), Outline::grey);
        // In a flagged question the chosen bubble turns amber, and the second mark stays grey
        // however dark it is.
        EXPECT_EQ(outlineAt(overlay, grid.centre(7, 1), grid.radius), Outline::amber);
        EXPECT_EQ(outlineAt(overlay, grid.centre(7, 3), grid.radius), Outline::grey);
        for (int j = 0; j < kChoices; ++j) {
            EXPECT_EQ(outlineAt(overlay, grid.centre(22, j), grid.radius), Outline::grey)
                << "blank, choice " << j;
        }
    }
}

TEST_F(SheetReading, ResultCarriesTheCameraReadersIdentityAndTemplate) {
    const ExamTemplate exam = thirtyQuestionTemplate();
    const QString image =
        writeImage(path(QStringLiteral("sinif 9A.sheet.png")),
                   drawFlatSheet(cv::Size(1000, 1400), kQuestions, kChoices, thirtyQuestionMarks()));
    const OmrSheetResult r = awaitTask(
        MobileOmrProcessor::readSheet(cacheDir(), kWholeFrame, image, QStringLiteral("10007"), exam));

    // The id is the prefix, 16 digits and the file's base name. Only the last extension goes, so
    // the space and the inner ".sheet" stay.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^cam_\\d{16}_sinif 9A\\.sheet$")).match(r.id).hasMatch())
        << r.id.toStdString();
    EXPECT_EQ(r.studentNumber, QStringLiteral("10007"));
    // Nothing set up for this call holds a student name, so the reader fills in this fixed text.
    EXPECT_EQ(r.studentName, QStringLiteral("Kamera Tarama"));
    EXPECT_EQ(r.booklet, QStringLiteral("A"));
    EXPECT_EQ(r.engineNote, QStringLiteral("Velumo Mobil Kamera OMR Motoru"));
    EXPECT_FALSE(r.isEngineRead());
    // Follows from passing kWholeFrame: given corners count as manual even when they cover the
    // full image.
    EXPECT_TRUE(r.hasManualCorners());
    // The result points at the source image, not at a copy in the cache folder.
    EXPECT_EQ(r.imagePath, image);
    EXPECT_EQ(r.answerKey, exam.answerKey);
    EXPECT_EQ(r.choiceCount, kChoices);
    EXPECT_FALSE(r.synced);
    EXPECT_FALSE(r.tcKimlikNo.has_value());
    EXPECT_FALSE(r.qrCode.has_value());
    EXPECT_TRUE(r.detectedFields.isEmpty());
    // A reading that takes less than a millisecond must still report at least 1.
    EXPECT_GE(r.processingMs, 1);
    // The exam comes back as a single section that carries the template's title and repeats all
    // the answers.
    ASSERT_EQ(r.sections.size(), 1);
    const OmrSectionResult& section = r.sections.front();
    EXPECT_EQ(section.sectionIndex, 0);
    EXPECT_EQ(section.name, exam.templateTitle);
    EXPECT_EQ(section.questionCount, kQuestions);
    EXPECT_EQ(section.choiceCount, kChoices);
    EXPECT_EQ(section.detectedChoices, expectedChoices());
}

TEST_F(SheetReading, CameraOrientationIsAppliedBeforeReading) {
    // A portrait sheet stored lying on its side, with EXIF orientation 6 (turn 90 degrees clockwise
    // to view), as phones save it.
    const std::vector<Mark> marks = {{0, 0}, {1, 3}, {5, 2}, {19, 1}};
    const cv::Mat upright = drawFlatSheet(cv::Size(700, 1000), 20, 4, marks);
    cv::Mat stored;
    // The stored pixels are 1000 wide and 700 high; the clockwise turn asked for by orientation 6
    // undoes this rotation.
    cv::rotate(upright, stored, cv::ROTATE_90_COUNTERCLOCKWISE);
    std::vector<std::uint8_t> jpeg;
    // Encoded in memory first, because the orientation tag has to be put into the bytes before
    // they reach the disk.
    ASSERT_TRUE(imageio::encodeJpeg(stored, 95, jpeg));
    jpeg = test_support::withExifOrientation(std::move(jpeg), 6);
    const QString image = path(QStringLiteral("telefon.jpg"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size()));
    file.close();

    const PaperDetection detection =
        awaitTask(MobileOmrProcessor::detectPaper(cacheDir(), kWholeFrame, image));
    // An ignored tag would give 1000 x 700 here, and the bubble grid would then land on a sheet
    // lying on its side.
    EXPECT_EQ(detection.previewWidth, 700);
    EXPECT_EQ(detection.previewHeight, 1000);
    EXPECT_EQ(detection.cornersSource, QStringLiteral("manual"));
    ASSERT_EQ(detection.corners.size(), 4);
    // Index 2 is the bottom right corner, which must come back as it was given.
    EXPECT_DOUBLE_EQ(detection.corners[2].x, 1.0);
    EXPECT_DOUBLE_EQ(detection.corners[2].y, 1.0);
    EXPECT_EQ(readImage(detection.sourcePreviewPath).size(), cv::Size(700, 1000));

    // The answer key stays unset, since this test checks only what was read and not the score.
    ExamTemplate exam;
    exam.templateTitle = QStringLiteral("Kısa Sınav");
    exam.questionCount = 20;
    exam.choiceCount = 4;
    const OmrSheetResult r =
        awaitTask(MobileOmrProcessor::readSheet(cacheDir(), kWholeFrame, image, QStringLiteral("1"), exam));
    // Every question starts blank, so a mark read where none was drawn fails as surely as a missed
    // one.
    ChoiceList expected(20, std::nullopt);
    for (const Mark& m : marks) {
        expected[m.question] = m.choice;
    }
    EXPECT_EQ(r.detectedChoices, expected);
    EXPECT_TRUE(r.suspectStrips.isEmpty());
}

TEST_F(SheetReading, FailuresReachTheCallerUnchanged) {
    QFile garbage(path(QStringLiteral("bozuk.jpg")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("Bu bir görüntü değil, yalnızca metin.");
    garbage.close();
    QFile gif(path(QStringLiteral("animasyon.jpg")));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    // The length is given because the data holds zero bytes; without it the array would end at the
    // first of them.
    gif.write(QByteArray("GIF89a\x10\x00\x10\x00\x00\x00\x00", 13));
    gif.close();
    const QString sheet = writeImage(path(QStringLiteral("sheet.png")),
                                     drawFlatSheet(cv::Size(400, 560), kQuestions, kChoices, {}));
    // The sheet as a JPEG cut at 90 % and closed with an end marker: decodable, but damaged.
    const QString cutJpeg = writeImage(path(QStringLiteral("kesik.jpg")),
                                       drawFlatSheet(cv::Size(400, 560), kQuestions, kChoices, {}));
    {
        QFile file(cutJpeg);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        file.resize(0);
        // readAll leaves the position at the old end, so without going back the write would start
        // there and leave a gap of zeros in front.
        file.seek(0);
        file.write(whole.left(whole.size() * 9 / 10) + QByteArray::fromHex("FFD9"));
    }
    // A PNG header that claims 14000 x 14000 pixels (196 megapixels) and carries nothing else.
    QFile bomb(path(QStringLiteral("bomba.png")));
    ASSERT_TRUE(bomb.open(QIODevice::WriteOnly));
    // 0x36B0 is 14000, once for the width and once for the height. As no pixel data follows, the
    // size must be refused from the header alone.
    bomb.write(QByteArray::fromHex("89504E470D0A1A0A0000000D49484452000036B0000036B00802000000"));
    bomb.close();
    // Used only after the loop, for the check on the template itself.
    ExamTemplate noChoices = thirtyQuestionTemplate();
    noChoices.choiceCount = 0;

    struct Case {
        const char* name;
        QString image;
        std::optional<QList<PaperCorner>> corners;
        ExamTemplate exam;
        // type_info cannot be copied, so the case holds a reference; the object that typeid names
        // lives until the program ends.
        const std::type_info& type;
        QString message; // expected start of what()
    };
    // The cases run from unreadable content through a missing file to unusable corners. In the
    // last one every x is 1, so the crop would be 0 pixels wide.
    const std::vector<Case> cases = {
        {"undecodable bytes", garbage.fileName(), std::nullopt, thirtyQuestionTemplate(),
         typeid(SingleImageScanException), QStringLiteral("Görsel çözümlenemedi")},
        {"a GIF behind a .jpg name", gif.fileName(), std::nullopt, thirtyQuestionTemplate(),
         typeid(SingleImageScanException), QStringLiteral("Görsel çözümlenemedi")},
        {"a cut JPEG", cutJpeg, std::nullopt, thirtyQuestionTemplate(), typeid(SingleImageScanException),
         SingleImageScanException::damagedImageMessage()},
        {"an image over the pixel limit", bomb.fileName(), std::nullopt, thirtyQuestionTemplate(),
         typeid(SingleImageScanException), SingleImageScanException::tooLargeImageMessage(120)},
        {"missing file", path(QStringLiteral("yok.jpg")), std::nullopt, thirtyQuestionTemplate(),
         typeid(std::runtime_error), QStringLiteral("Görsel dosyası okunamadı")},
        {"corners on the right edge", sheet, QList<PaperCorner>{{1, 0}, {1, 0}, {1, 1}, {1, 1}},
         thirtyQuestionTemplate(), typeid(std::invalid_argument), QStringLiteral("Kağıt köşeleri")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs one call and checks its exception by exact type: typeid on the caught reference
        // gives the dynamic type, so an exception wrapped in or replaced by a related class fails
        // the test.
        auto expectFailure = [&](auto&& run) {
            try {
                run();
                ADD_FAILURE() << "no exception";
            } catch (const std::exception& e) {
                EXPECT_EQ(typeid(e), c.type) << typeid(e).name();
                // Only the start is compared, which leaves room for details after the message.
                EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.message)) << e.what();
                if (const auto* scan = dynamic_cast<const SingleImageScanException*>(&e)) {
                    // For a scan exception the message must match in full, with nothing added.
                    EXPECT_EQ(scan->message(), c.message);
                }
            }
        };
        // The same failure must come out of all three entries: paper detection, the awaited
        // reading and the direct one. An exception thrown inside a task therefore has to survive
        // until the caller awaits it.
        expectFailure([&] { awaitTask(MobileOmrProcessor::detectPaper(cacheDir(), c.corners, c.image)); });
        expectFailure([&] {
            awaitTask(
                MobileOmrProcessor::readSheet(cacheDir(), c.corners, c.image, QStringLiteral("1"), c.exam));
        });
        expectFailure([&] {
            MobileOmrProcessor::readSheetSync(cacheDir(), c.corners, c.image, QStringLiteral("1"), c.exam);
        });
    }

    // A template without choices is refused before anything is written.
    const QString emptyCache = path(QStringLiteral("empty_cache"));
    // The sheet itself is readable, so the template is the only reason left to refuse.
    EXPECT_THROW(awaitTask(MobileOmrProcessor::readSheet(emptyCache, std::nullopt, sheet, QStringLiteral("1"),
                                                         noChoices)),
                 std::invalid_argument);
    // The folder must not even exist, which means the template is checked before the cache folder
    // is created.
    EXPECT_FALSE(QFileInfo::exists(emptyCache));
}

TEST_F(SheetReading, ParallelWorkersShareTheCacheFolderWithoutClashing) {
    const ExamTemplate exam = thirtyQuestionTemplate();
    const QString image =
        writeImage(path(QStringLiteral("sheet.png")),
                   drawFlatSheet(cv::Size(500, 700), kQuestions, kChoices, thirtyQuestionMarks()));
    constexpr int kWorkers = 8;
    // Sized before the threads start, so each worker writes its own element without a lock and the
    // vector never moves them.
    std::vector<OmrSheetResult> results(kWorkers);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // The worker's index is captured by value, because the loop variable changes while the
        // thread runs. What is captured by reference outlives the threads, as they are joined
        // below.
        workers.emplace_back([&, w] {
            results[w] =
                MobileOmrProcessor::readSheetSync(cacheDir(), kWholeFrame, image, QStringLiteral("1"), exam);
        });
    }
    for (std::thread& t : workers) {
        // All workers must have finished before their results are read.
        t.join();
    }
    // Sets drop duplicates, so the sizes below prove that no two workers shared a file name or an
    // id: 16 files and 8 ids.
    QSet<QString> files, ids;
    for (const OmrSheetResult& r : results) {
        EXPECT_EQ(r.detectedChoices, expectedChoices());
        // Nobody's probe made a worker give up on the cache folder.
        EXPECT_EQ(QDir(QFileInfo(*r.overlayImagePath).absolutePath()), QDir(cacheDir()));
        files << *r.flatImagePath << *r.overlayImagePath;
        ids << r.id;
    }
    EXPECT_EQ(files.size(), 2 * kWorkers);
    EXPECT_EQ(ids.size(), kWorkers);
    // Preview, flat and overlay of every worker, nothing else left behind.
    EXPECT_EQ(QDir(cacheDir()).entryList(QDir::Files | QDir::Hidden).size(), 3 * kWorkers);
}

// Feeds a handmade record to the assembly step, so no image is read and every expected number can
// be worked out by hand.
TEST(SheetAssembly, StripsNamesAndCornersComeFromTheRecord) {
    MobileReadingRecord record;
    record.flatImagePath = QStringLiteral("flat.jpg");
    record.overlayImagePath = QStringLiteral("overlay.jpg");
    // The corners differ from one another, so a swapped order or exchanged x and y would show in
    // the flattened list.
    record.corners = {{0.1, 0.2}, {0.9, 0.25}, {0.85, 0.8}, {0.15, 0.75}};
    record.cornersSource = QStringLiteral("auto");
    record.detectedChoices = {std::nullopt, 2, 0};
    record.suspectIndices = {0, 1};
    // One row per question and one value per choice, with lower meaning darker.
    record.bubbleLuminance = {{180, 198, 200}, {200, 120, 125}, {60, 230, 230}};
    record.processingMs = 42;
    ExamTemplate exam;
    exam.templateTitle = QStringLiteral("Üç Soru");
    exam.questionCount = 3;
    exam.choiceCount = 3;
    // Against the answers blank, 2 and 0 this key gives one blank, one right and one wrong.
    exam.answerKey = {1, 2, 1};

    // The backslash path must be split on every platform, also where the system itself uses only
    // forward slashes.
    const OmrSheetResult r = MobileOmrProcessor::_assembleResult(
        record, QStringLiteral("C:\\Sınav\\9A\\a.b.jpg"), QStringLiteral("5"), exam);
    EXPECT_TRUE(r.id.endsWith(QStringLiteral("_a.b"))) << r.id.toStdString();
    EXPECT_EQ(r.paperCorners, (QList<double>{0.1, 0.2, 0.9, 0.25, 0.85, 0.8, 0.15, 0.75}));
    EXPECT_EQ(r.cornersSource, QStringLiteral("auto"));
    EXPECT_EQ(r.processingMs, 42);
    EXPECT_EQ(r.flatImagePath, QStringLiteral("flat.jpg"));
    EXPECT_EQ(r.overlayImagePath, QStringLiteral("overlay.jpg"));
    EXPECT_EQ(r.correctCount, 1);
    EXPECT_EQ(r.wrongCount, 1);
    EXPECT_EQ(r.blankCount, 1);
    // One right less a quarter for one wrong. The template does not set wrongsPerPenalty, so this
    // also pins its default at 4.
    EXPECT_DOUBLE_EQ(r.netScore, 0.75);

    ASSERT_EQ(r.suspectStrips.size(), 2);
    // A faint blank has no candidate; a flagged mark names its choice.
    EXPECT_EQ(r.suspectStrips[0].questionIndex, 0);
    EXPECT_TRUE(r.suspectStrips[0].choices.isEmpty());
    EXPECT_EQ(r.suspectStrips[1].questionIndex, 1);
    EXPECT_EQ(r.suspectStrips[1].choices, QList<int>{2});
    ASSERT_EQ(r.suspectStrips[1].levels.size(), 3);
    // Luminance 200 gives (255 - 200) / 255; 120 and 125 give 135 and 130 over 255 in the same
    // way.
    EXPECT_DOUBLE_EQ(r.suspectStrips[1].levels[0], 55.0 / 255.0);
    EXPECT_DOUBLE_EQ(r.suspectStrips[1].levels[1], 135.0 / 255.0);
    EXPECT_DOUBLE_EQ(r.suspectStrips[1].levels[2], 130.0 / 255.0);

    struct Name {
        const char* path;
        const char* base;
    };
    // The name starts after the last separator of either kind and loses only its last extension. A
    // leading dot does not start an extension, so ".hidden" stays whole, as does a name without a
    // dot.
    for (const Name n :
         {Name{"/home/ogretmen/sinif 9A.sheet.png", "sinif 9A.sheet"}, Name{"scans/.hidden", ".hidden"},
          Name{"D:\\tarama\\kagit", "kagit"}, Name{"a\\b/c.d.e", "c.d"}}) {
        const OmrSheetResult named =
            MobileOmrProcessor::_assembleResult(record, QString::fromUtf8(n.path), {}, exam);
        EXPECT_TRUE(named.id.endsWith(QLatin1Char('_') + QString::fromUtf8(n.base)))
            << named.id.toStdString();
        EXPECT_TRUE(named.id.startsWith(QStringLiteral("cam_")));
    }
}
