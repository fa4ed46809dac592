/*
 * Checks paper detection and sheet reading for one image, with and without the fake engine. A
 * script is set, the source is called, and then both the returned object and the arguments the
 * engine received are compared. Failures fall into two groups: those the engine or the file system
 * reports become a SingleImageScanException with a sentence to show, while answers of the wrong
 * shape raise OmrJsonTypeError. Unlike the folder scan, an installed engine that cannot be started
 * is an error here, not a reason to read on the device.
 */
#include "omr_data/sources/engine_bridge/single_image_scan_source.h"
#include "omr_domain/entities/omr_json.h"
#include "omr_domain/failures/single_image_scan_exception.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Holds one sheet image and a template with the key 1, 0, 2. The engine is absent until a test
// installs it.
class SingleImageScanSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeEngineLayout::ensureApplication();
        // The name holds a space and a second dot, so the tests can see that only the last suffix
        // is cut off: the student name becomes "sinif 9A.sheet".
        image = FakeEngineLayout::writeSheetImage(
            QDir(layout.root()).filePath(QStringLiteral("sinif 9A.sheet.png")));
    }

    // Builds a new source for each call, so an engine installed or changed in the middle of a test
    // is taken into account by the next call.
    SingleImageScanSource source() const {
        return SingleImageScanSource(VisionEngineResolver(layout.appDir(), layout.workDir()));
    }

    OmrSheetResult read(const QString& studentNumber = QStringLiteral("10006"),
                        std::optional<QList<PaperCorner>> corners = std::nullopt) {
        return test_support::awaitTask(source().readSheet(corners, image, studentNumber, examTemplate));
    }

    // The message of the SingleImageScanException a call raises, or a note that it raised none.
    template <typename Call>
    std::string scanFailure(Call call) {
        try {
            call();
        } catch (const SingleImageScanException& error) {
            return error.message().toStdString();
        }
        return "(no SingleImageScanException)";
    }

    FakeEngineLayout layout;
    QString image;
    ExamTemplate examTemplate{.templateId = QStringLiteral("t"),
                              .templateTitle = QStringLiteral("Deneme"),
                              .questionCount = 3,
                              .choiceCount = 5,
                              .answerKey = {1, 0, 2},
                              .wrongsPerPenalty = 4.0};
};

// Two values lie outside the picture on purpose: -0.1 must reach the engine as 0 and 1.2 as 1.
const QList<PaperCorner> kFour = {{-0.1, 0.2}, {1.2, 0.2}, {1, 1}, {0, 1}};

} // namespace

TEST_F(SingleImageScanSourceTest, WithoutAnEngineTheOnDeviceReaderAnswers) {
    const PaperDetection detection = test_support::awaitTask(source().detectPaper(image));
    EXPECT_EQ(detection.corners.size(), 4);
    // Without an engine the flattened picture is a real file, whereas the scripted paths in the
    // engine tests are only strings handed through.
    EXPECT_TRUE(QFile::exists(detection.flatImagePath));

    const OmrSheetResult result = read();
    EXPECT_EQ(result.engineNote, QStringLiteral("Velumo Mobil Kamera OMR Motoru"));
    EXPECT_EQ(result.studentNumber, QStringLiteral("10006"));
    EXPECT_EQ(result.detectedChoices.size(), 3);
}

// The engine's answer has three corners instead of four and no source for them. The incomplete set
// is replaced, so the second corner is (1, 0) and not the (0.9, 0.1) that was sent, and the source
// becomes "auto".
TEST_F(SingleImageScanSourceTest, DetectSendsItsColumnsAndDefaultsTheCorners) {
    layout.installEngine();
    layout.setScript(FakeEngineLayout::okAnswer({{"sourcePreviewPath", "/c/p.jpg"},
                                                 {"flatImagePath", "/c/f.jpg"},
                                                 {"paperCorners", {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}}},
                                                 {"previewSize", {1200, 1600}}}));
    const PaperDetection d = test_support::awaitTask(source().detectPaper(image, kFour));
    EXPECT_EQ(d.sourcePreviewPath, QStringLiteral("/c/p.jpg"));
    EXPECT_EQ(d.cornersSource, QStringLiteral("auto"));
    EXPECT_EQ(d.corners[1].x, 1.0);
    EXPECT_EQ(d.corners[1].y, 0.0);
    EXPECT_EQ(d.previewWidth, 1200);

    // A single corner does not describe a sheet, so the call goes out without the corners argument
    // instead of failing.
    test_support::awaitTask(source().detectPaper(image, QList<PaperCorner>{{0.1, 0.1}}));
    const QList<nlohmann::json> calls = layout.calls();
    ASSERT_EQ(calls.size(), 2);
    // Corners are sent as x,y pairs in one argument with five decimals, already limited to the
    // range 0 to 1.
    const std::vector<std::string> withCorners = {
        "--input",      image.toStdString(),
        "--out-dir",    SingleImageScanSource::cacheDir().toStdString(),
        "--corners",    "0.00000,0.20000,1.00000,0.20000,1.00000,1.00000,0.00000,1.00000",
        "--detect-only"};
    EXPECT_EQ(calls[0]["args"].get<std::vector<std::string>>(), withCorners);
    const std::vector<std::string> withoutCorners = {"--input", image.toStdString(), "--out-dir",
                                                     SingleImageScanSource::cacheDir().toStdString(),
                                                     "--detect-only"};
    EXPECT_EQ(calls[1]["args"].get<std::vector<std::string>>(), withoutCorners);
}

// Follows one answer through trimming, fallbacks and scoring. The choices 1, null and 2.9 become
// 1, blank and 2; against the key 1, 0, 2 that is two correct and one blank.
TEST_F(SingleImageScanSourceTest, ReadBuildsTheScoredResult) {
    layout.installEngine();
    // The extra braces around the suspect entry matter: nlohmann turns a list of string-keyed
    // pairs into an object, and the outer level makes it an array with one element.
    layout.setScript(
        FakeEngineLayout::okAnswer({{"detectedChoices", {1, nullptr, 2.9}},
                                    {"studentNumber", "   "},
                                    {"tcKimlikNo", ""},
                                    {"qrCode", " QR-7 "},
                                    {"overlayImagePath", "/c/o.jpg"},
                                    {"paperCorners", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
                                    {"suspects", {{{"questionIndex", 1}, {"kind", "suspect"}}}}}));
    const OmrSheetResult r = read(QStringLiteral("10006"), kFour);
    EXPECT_EQ(r.detectedChoices, (ChoiceList{1, std::nullopt, 2}));
    EXPECT_EQ(r.correctCount, 2);
    EXPECT_EQ(r.blankCount, 1);
    // The engine's number is only spaces and counts as not read, so the number passed by the
    // caller is used. An empty tcKimlikNo likewise becomes no value at all.
    EXPECT_EQ(r.studentNumber, QStringLiteral("10006"));
    EXPECT_EQ(r.studentName, QStringLiteral("sinif 9A.sheet"));
    EXPECT_EQ(r.booklet, QStringLiteral("-"));
    EXPECT_FALSE(r.tcKimlikNo.has_value());
    EXPECT_EQ(r.qrCode, QStringLiteral("QR-7"));
    // The id is built from a fixed prefix, a run of at least 16 digits and the file name without
    // its suffix.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^single_\\d{16,}_sinif 9A\\.sheet$")).match(r.id).hasMatch())
        << r.id.toStdString();
    EXPECT_EQ(r.imagePath, image);
    EXPECT_EQ(r.overlayImagePath, QStringLiteral("/c/o.jpg"));
    EXPECT_FALSE(r.flatImagePath.has_value());
    // The corner pairs are stored as one flat list, x before y, in the order the engine sent them.
    EXPECT_EQ(r.paperCorners, (QList<double>{0, 0, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(r.processingMs, 0);
    EXPECT_EQ(r.engineNote, QStringLiteral("OpenCV Multi-Grid Homography + Bubble CV"));
    EXPECT_EQ(r.answerKey, examTemplate.answerKey);
    EXPECT_EQ(r.choiceCount, 5);
    ASSERT_EQ(r.suspectStrips.size(), 1);
    EXPECT_EQ(r.suspectStrips[0].kind, SuspectKind::faintSecond);
    EXPECT_FALSE(r.synced);

    // The caller's corners come last, after the counts taken from the template.
    const std::vector<std::string> args = layout.calls()[0]["args"];
    const std::vector<std::string> expected = {
        "--input",     image.toStdString(),
        "--out-dir",   SingleImageScanSource::cacheDir().toStdString(),
        "--questions", "3",
        "--choices",   "5",
        "--corners",   "0.00000,0.20000,1.00000,0.20000,1.00000,1.00000,0.00000,1.00000"};
    EXPECT_EQ(args, expected);
}

// Values read from the sheet take precedence: "2041", trimmed, replaces the caller's default
// "10006", and the name replaces the one taken from the file. The time 88.6 is cut to 88, not
// rounded.
TEST_F(SingleImageScanSourceTest, ReadIdentityWins) {
    layout.installEngine();
    layout.setScript(FakeEngineLayout::okAnswer(
        {{"studentNumber", " 2041 "}, {"studentName", "Ece"}, {"booklet", "B"}, {"processingMs", 88.6}}));
    const OmrSheetResult r = read();
    EXPECT_EQ(r.studentNumber, QStringLiteral("2041"));
    EXPECT_EQ(r.studentName, QStringLiteral("Ece"));
    EXPECT_EQ(r.booklet, QStringLiteral("B"));
    EXPECT_EQ(r.processingMs, 88);
}

TEST_F(SingleImageScanSourceTest, EngineFailuresAreScanExceptionsWithTheirSentence) {
    layout.installEngine();
    struct Case {
        nlohmann::json step;
        const char* message;
    };
    // In the first case the last line of the error text is used, and its trailing line break does
    // not count as an empty last line. In the third, blank lines are the same as no output.
    const Case cases[] = {
        {FakeEngineLayout::answer({}, 3, QStringLiteral("ilk\nson satır\n")),
         "Görüntü işleme hatası: son satır"},
        {FakeEngineLayout::answer({QStringLiteral("{\"status\":\"error\",\"message\":\"decode_failed\"}")}),
         "Görsel çözümlenemedi"},
        {FakeEngineLayout::answer({QString(), QStringLiteral("  ")}), "Görüntü işleme çıktısı boş"},
        {FakeEngineLayout::answer({QStringLiteral("{\"status\":\"no_form\",\"message\":\"Görselde cevap "
                                                  "formu bulunamadı\",\"cornersSource\":\"none\"}")}),
         "Görselde cevap formu bulunamadı"},
    };
    // Both entry points are run on each script, since reading and detection must turn an engine
    // failure into the same sentence.
    for (const Case& c : cases) {
        layout.setScript(c.step);
        EXPECT_EQ(scanFailure([&] { read(); }), c.message);
        EXPECT_EQ(scanFailure([&] { test_support::awaitTask(source().detectPaper(image)); }), c.message);
    }
}

// The last output line is taken as the answer even when an earlier line is a complete object. The
// folder scan reports unreadable output as an engine failure, but here it surfaces as a type
// error.
TEST_F(SingleImageScanSourceTest, LastLineThatIsNoObjectIsAParseErrorNotAScanFailure) {
    layout.installEngine();
    // A log line printed after the object becomes the answer, and it is no JSON.
    layout.setScript(
        FakeEngineLayout::answer({QStringLiteral("{\"status\":\"ok\"}"), QStringLiteral("günlük")}));
    EXPECT_THROW(read(), OmrJsonTypeError);
}

TEST_F(SingleImageScanSourceTest, MissingImageAndStartFailure) {
    layout.installEngine();
    layout.setScript(FakeEngineLayout::okAnswer());
    const QString gone = QDir(layout.root()).filePath(QStringLiteral("yok.png"));
    EXPECT_EQ(scanFailure([&] { test_support::awaitTask(source().detectPaper(gone)); }),
              "Dosya bulunamadı: " + gone.toStdString());
    // Checked before the second half, which deals with an engine that is present but cannot run.
    EXPECT_TRUE(layout.calls().isEmpty()) << "the engine is not started for a missing image";

    const QString engine = layout.installEngine();
    // Taking away the execute permission makes the start itself fail, so no engine output is
    // involved in the message.
    QFile::setPermissions(engine, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(scanFailure([&] { read(); }), "Optik okuma motoru başlatılamadı.");
}

// Each answer has status ok but breaks the expected shape: a required path is absent, the choices
// are a string instead of a list, and a section holds nothing but its name.
TEST_F(SingleImageScanSourceTest, MalformedObjectsAreTypeErrorsNotScanExceptions) {
    layout.installEngine();
    layout.setScript(FakeEngineLayout::okAnswer({{"flatImagePath", "/c/f.jpg"}}));
    // Only detection needs sourcePreviewPath; reading succeeds elsewhere in these tests on answers
    // that leave it out.
    EXPECT_THROW(test_support::awaitTask(source().detectPaper(image)), OmrJsonTypeError)
        << "sourcePreviewPath is required";
    layout.setScript(FakeEngineLayout::okAnswer({{"detectedChoices", "ABC"}}));
    EXPECT_THROW(read(), OmrJsonTypeError);
    layout.setScript(FakeEngineLayout::okAnswer({{"sections", {{{"name", "A"}}}}}));
    EXPECT_THROW(read(), OmrJsonTypeError);
}
