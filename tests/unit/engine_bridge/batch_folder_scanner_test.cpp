/*
 * Runs whole folder scans against temporary folders and a fake engine, and checks the reports,
 * their order, and which of the two readers produced them. A test first writes files into the
 * scanned folder, then optionally installs the engine and sets its script, and only then scans,
 * because the scan works from what is on disk when it runs. Reports come out of an asynchronous
 * generator that is drained into a list, so the assertions run on finished data. The calls and
 * events the fake engine recorded are read afterwards to see which files it was given and when.
 */
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

// Results read on the device carry this note, while engine results carry an OpenCV one, so
// comparing engineNote tells which reader handled a file.
const QString kMobileNote = QStringLiteral("Velumo Mobil Kamera OMR Motoru");

// Collects the reports of one scan; stops after stopAfter reports when it is positive, and removes
// the file removeAfterFirst once the first report has arrived.
QCoro::Task<QList<BatchScanFileProgress>> collect(const BatchFolderScannerSource* scanner, QString folder,
                                                  ExamTemplate examTemplate, int stopAfter,
                                                  QString removeAfterFirst) {
    // Folder and template are taken by value because this is a coroutine: it suspends between
    // reports, and its parameters must live in its own frame. The scanner is only pointed to, so
    // the caller has to keep it alive until the task has finished.
    QList<BatchScanFileProgress> reports;
    QCoro::AsyncGenerator<BatchScanFileProgress> stream = scanner->scanFolder(folder, examTemplate);
    // Awaiting begin() runs the generator up to its first report. For a folder with nothing to
    // scan the iterator already equals end(), and the list stays empty.
    auto it = co_await stream.begin();
    while (it != stream.end()) {
        reports.append(*it);
        // The generator is suspended at this moment, so the file disappears before a later batch
        // can read it but after the scan has counted it in its total.
        if (reports.size() == 1 && !removeAfterFirst.isEmpty()) {
            QFile::remove(removeAfterFirst);
        }
        // Leaving before the increment means the generator is not resumed again; it is destroyed
        // while suspended when this coroutine ends.
        if (stopAfter > 0 && reports.size() >= stopAfter) {
            break;
        }
        co_await ++it;
    }
    co_return reports;
}

// Gives each test its own layout, an existing scan folder and one exam template. Without a call to
// installEngine() the layout holds no engine, so scan() exercises the on-device reader.
class BatchFolderScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before the tests wait on Qt event loops or paint
        // text and images.
        FakeEngineLayout::ensureApplication();
        folder = QDir(layout.root()).filePath(QStringLiteral("sheets"));
        // Created up front so that a test can link or make directories in it directly, without
        // having written a file first.
        QDir().mkpath(folder);
    }

    // Returns the path with native separators because the reports use that form; the result can be
    // compared with a report's path or imagePath as it stands.
    QString sheet(const QString& name) const {
        return QDir::toNativeSeparators(FakeEngineLayout::writeSheetImage(QDir(folder).filePath(name)));
    }

    // Scans the fixture's folder and blocks until the stream ends or stopAfter reports have
    // arrived. The processor count sets the batch size only for on-device reading: 4 gives batches
    // of four, 2 batches of two. With an engine the batch size is four whatever is passed.
    QList<BatchScanFileProgress> scan(int processorCount = 4, int stopAfter = 0,
                                      const QString& removeAfterFirst = {}) {
        const BatchFolderScannerSource scanner(VisionEngineResolver(layout.appDir(), layout.workDir()),
                                               processorCount);
        // The scanner is a local whose address goes into the coroutine. That is valid because
        // awaitTask returns only with the finished list, before the scanner goes out of scope.
        return test_support::awaitTask(collect(&scanner, folder, examTemplate, stopAfter, removeAfterFirst));
    }

    FakeEngineLayout layout;
    QString folder;
    // Three questions with the key 1, 0, 2: an engine answer of {1, 0, 2} therefore scores three
    // correct, and the counts 3 and 5 reappear in the engine's arguments.
    ExamTemplate examTemplate{.templateId = QStringLiteral("t"),
                              .templateTitle = QStringLiteral("Deneme"),
                              .questionCount = 3,
                              .choiceCount = 5,
                              .answerKey = {1, 0, 2},
                              .wrongsPerPenalty = 4.0};
};

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

// Three entries must be left out: c.txt for its suffix, d.jpg because it is a directory in spite
// of its name, and link.png because it is a symbolic link. The suffixes JPG and Tiff show that
// letter case does not matter when a file is selected.
TEST_F(BatchFolderScannerTest, DiscoveryKeepsSupportedFilesSortedCaseBlind) {
    layout.writeFile(QStringLiteral("sheets/b.JPG"), "x");
    layout.writeFile(QStringLiteral("sheets/A.png"), "x");
    layout.writeFile(QStringLiteral("sheets/c.txt"), "x");
    layout.writeFile(QStringLiteral("sheets/e.Tiff"), "x");
    QDir(folder).mkdir(QStringLiteral("d.jpg"));
    // The link points at a picture in the same folder, so following it would list the same sheet
    // twice.
    QFile::link(QDir(folder).filePath(QStringLiteral("A.png")),
                QDir(folder).filePath(QStringLiteral("link.png")));
    const QStringList expected = {native(folder + "/A.png"), native(folder + "/b.JPG"),
                                  native(folder + "/e.Tiff")};
    EXPECT_EQ(BatchFolderScannerSource::discoverFiles(folder), expected);
    // A folder that does not exist yields an empty list rather than an error.
    EXPECT_TRUE(BatchFolderScannerSource::discoverFiles(folder + QStringLiteral("/none")).isEmpty());
}

TEST_F(BatchFolderScannerTest, EmptyFolderEndsWithoutReports) {
    layout.writeFile(QStringLiteral("sheets/notes.txt"), "x");
    EXPECT_TRUE(scan().isEmpty());
}

// The header check goes by leading bytes alone, never by a file name. A JPEG needs its fourth byte
// too, as FFD8FF on its own is refused, and TIFF is accepted in both byte orders. Empty input is
// refused.
TEST(BatchFolderScannerHeader, Signatures) {
    // The RIFF samples contain zero bytes, so their lengths are given explicitly; otherwise
    // QByteArray would stop at the first zero. RIFF alone is not enough: the form type at offset 8
    // must read WEBP, which takes 12 bytes. The 11-byte sample ends one letter short and is
    // refused, as is WAVE.
    const std::pair<QByteArray, bool> cases[] = {
        {QByteArray::fromHex("FFD8FFE0"), true},
        {QByteArray::fromHex("89504E470D0A1A0A"), true},
        {QByteArray("%PDF-1.7"), true},
        {QByteArray::fromHex("49492A00"), true},
        {QByteArray::fromHex("4D4D002A"), true},
        {QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16), true},
        {QByteArray("RIFF\x10\x00\x00\x00WAVE", 12), false},
        {QByteArray("RIFF\x10\x00\x00\x00WEB", 11), false},
        {QByteArray::fromHex("FFD8FF"), false},
        {QByteArray("GIF89a"), false},
        {QByteArray(), false},
    };
    for (const auto& [bytes, valid] : cases) {
        EXPECT_EQ(BatchFolderScannerSource::_hasValidHeader(bytes), valid) << bytes.toHex().toStdString();
    }
}

// On the device the batch size is the processor count held between 2 and 8: one processor still
// gives 2, and 64 give 8. With an engine, the argument true, it is 4 for each processor count
// tried.
TEST(BatchFolderScannerBatches, SizeFollowsTheEngineOrTheProcessors) {
    const std::pair<int, int> cases[] = {{1, 2}, {2, 2}, {4, 4}, {8, 8}, {64, 8}};
    for (const auto& [processors, size] : cases) {
        const BatchFolderScannerSource scanner(VisionEngineResolver(), processors);
        EXPECT_EQ(scanner.batchSize(false), size) << processors;
        EXPECT_EQ(scanner.batchSize(true), 4) << processors;
    }
}

// Ten sheets at a batch size of four make batches of 4, 4 and 2, so the checks on index, total and
// path also show that order holds across batch borders.
TEST_F(BatchFolderScannerTest, WithoutAnEngineEveryImageIsReadOnDevice) {
    QStringList paths;
    for (int i = 0; i < 10; ++i) {
        // Padding to two digits gives s00 to s09, so the order of creation is also the sorted
        // order and paths[i] belongs to reports[i].
        paths << sheet(QStringLiteral("s%1.png").arg(i, 2, 10, QLatin1Char('0')));
    }
    const QList<BatchScanFileProgress> reports = scan(4);
    ASSERT_EQ(reports.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const BatchScanFileProgress& p = reports[i];
        // The index in a report counts from one, while the number that ends the result's id
        // further down counts from zero.
        EXPECT_EQ(p.index, i + 1);
        EXPECT_EQ(p.total, 10);
        EXPECT_EQ(p.path, paths[i]);
        EXPECT_EQ(p.fileName, QStringLiteral("s%1.png").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(p.bytes, QFileInfo(paths[i]).size());
        // An ASSERT, because the next line dereferences the optional; on failure the message shows
        // why the file was not read.
        ASSERT_TRUE(p.result.has_value()) << p.failureMessage().toStdString();
        const OmrSheetResult& r = *p.result;
        EXPECT_EQ(r.engineNote, kMobileNote);
        EXPECT_EQ(r.studentNumber, QString()) << "no number is invented";
        EXPECT_EQ(r.booklet, QStringLiteral("-"));
        EXPECT_TRUE(r.hasMissingIdentity());
        // With no name read from the sheet, the file name without its suffix stands in for the
        // student's name.
        EXPECT_EQ(r.studentName, QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(r.imagePath, paths[i]);
        EXPECT_EQ(r.detectedChoices.size(), 3);
        EXPECT_EQ(r.answerKey, examTemplate.answerKey);
        // The id is the path, a run of at least 16 digits and the zero-based position. The path is
        // escaped because its dots, and backslashes on Windows, have a meaning in a pattern. arg()
        // applies only to the last literal, so a percent sign in the path is left alone.
        const QRegularExpression id(QStringLiteral("^") + QRegularExpression::escape(paths[i]) +
                                    QStringLiteral("_\\d{16,}_%1$").arg(i));
        EXPECT_TRUE(id.match(r.id).hasMatch()) << r.id.toStdString();
    }
}

TEST_F(BatchFolderScannerTest, RejectedAndVanishedFilesAreReportedAndTheScanGoesOn) {
    sheet(QStringLiteral("a.png"));
    // A GIF under a JPEG name: rejected by its header, with its real size.
    const QByteArray gif = QByteArray("GIF89a\x20\x00\x10\x00", 10) + QByteArray(90, '\0');
    layout.writeFile(QStringLiteral("sheets/b.jpg"), gif);
    // This text passes the signature check, so the failure comes from opening the document. A PDF
    // that cannot be opened still counts as one report, which keeps the total at six.
    layout.writeFile(QStringLiteral("sheets/c.pdf"), "%PDF-1.4 this is not really a PDF");
    sheet(QStringLiteral("d.png"));
    const QString vanishing = sheet(QStringLiteral("e.png"));
    sheet(QStringLiteral("f.png"));

    // Batches of two: e.png is read in the third batch, after it has been removed.
    const QList<BatchScanFileProgress> reports = scan(2, 0, vanishing);
    ASSERT_EQ(reports.size(), 6);
    EXPECT_TRUE(reports[0].result.has_value());

    EXPECT_FALSE(reports[1].result.has_value());
    EXPECT_TRUE(reports[1].isDecodeFailure());
    EXPECT_EQ(reports[1].bytes, gif.size());
    // The pixel size belongs to the DecodeFailure subclass, so the base pointer has to be cast;
    // the size is available even though the picture itself was refused.
    const auto* decode = dynamic_cast<const DecodeFailure*>(reports[1].failure.get());
    ASSERT_NE(decode, nullptr);
    EXPECT_EQ(decode->pixelSize(), QSize(32, 16));

    EXPECT_TRUE(reports[2].isDecodeFailure()) << "a PDF that does not open";
    EXPECT_EQ(reports[2].fileName, QStringLiteral("c.pdf"));
    EXPECT_TRUE(reports[3].result.has_value());

    EXPECT_FALSE(reports[4].result.has_value());
    EXPECT_TRUE(reports[4].isReadFailure());
    EXPECT_EQ(reports[4].failureMessage(), QStringLiteral("e.png okunamadı: dosya ya da klasör bulunamadı"))
        << "a Turkish reason, not the system's English one";
    // The size is that of the file at reading time, and for a file that has gone it is zero.
    EXPECT_EQ(reports[4].bytes, 0);

    EXPECT_TRUE(reports[5].result.has_value()) << "the scan went on";
    // Failed files keep their place in the numbering, so index and total are the same as if all
    // six had been read.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(reports[i].index, i + 1);
        EXPECT_EQ(reports[i].total, 6);
    }
}

// Pages of a PDF count as separate sheets: three files, one of them with two pages, give 1 + 2 + 1
// = 4 reports. Both readers must report them alike, and only the note and the student number may
// differ.
TEST_F(BatchFolderScannerTest, PdfPagesAreReadOneByOne) {
    sheet(QStringLiteral("a.png"));
    const QString pdf = native(QDir(folder).filePath(QStringLiteral("b.pdf")));
    {
        // The inner scope finishes the PDF. The painter is destroyed before the writer it draws
        // on, and the file is complete only once both are gone, so the scan must not begin
        // earlier.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(100);
        QPainter painter(&writer);
        // The source picture is written to the layout's root, outside the scanned folder; inside
        // it, it would add a fifth report.
        const QImage page(
            FakeEngineLayout::writeSheetImage(QDir(layout.root()).filePath(QStringLiteral("page.png"))));
        painter.drawImage(QRect(0, 0, 600, 800), page);
        writer.newPage();
        painter.drawImage(QRect(0, 0, 600, 800), page);
    }
    sheet(QStringLiteral("c.png"));

    // The order of the two rounds matters, because an installed engine stays in the layout for
    // later scans.
    for (const bool withEngine : {false, true}) {
        if (withEngine) {
            layout.installEngine();
            layout.setScript(
                FakeEngineLayout::okAnswer({{"detectedChoices", {1, 0, 2}}, {"studentNumber", "77"}}));
        }
        const QList<BatchScanFileProgress> reports = scan(4);
        ASSERT_EQ(reports.size(), 4) << withEngine;
        const QStringList names = {QStringLiteral("a.png"), QStringLiteral("b.pdf (sayfa 1)"),
                                   QStringLiteral("b.pdf (sayfa 2)"), QStringLiteral("c.png")};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(reports[i].fileName, names[i]) << withEngine;
            EXPECT_EQ(reports[i].total, 4) << withEngine;
            ASSERT_TRUE(reports[i].result.has_value()) << reports[i].failureMessage().toStdString();
        }
        // The loop value serves both as list position and as page number, since a.png holds
        // position 0 and the PDF's pages follow at 1 and 2.
        for (int page : {1, 2}) {
            const OmrSheetResult& r = *reports[page].result;
            EXPECT_EQ(reports[page].path, pdf);
            // A page has no file size of its own, so both pages report the size of the whole PDF.
            EXPECT_EQ(reports[page].bytes, QFileInfo(pdf).size());
            EXPECT_EQ(r.studentName, QStringLiteral("b (sayfa %1)").arg(page));
            EXPECT_TRUE(r.imagePath.endsWith(QStringLiteral(".png"))) << r.imagePath.toStdString();
            // The result refers to a rendered page image in the cache folder, not to the PDF, so
            // that image must still exist after the scan.
            EXPECT_TRUE(r.imagePath.startsWith(visionCacheDir()));
            const QImage rendered(r.imagePath);
            EXPECT_EQ(rendered.format(), QImage::Format_Grayscale8);
            // A4 is 210 mm wide: 210 / 25.4 * 200 is about 1653.5 pixels, and the tolerance of two
            // covers rounding.
            EXPECT_NEAR(rendered.width(), 210.0 / 25.4 * 200.0, 2.0) << "an A4 page at 200 dpi";
            EXPECT_EQ(r.engineNote,
                      withEngine ? QStringLiteral("OpenCV Multi-Grid Homography + Bubble CV") : kMobileNote);
            EXPECT_EQ(r.studentNumber, withEngine ? QStringLiteral("77") : QString());
        }
    }
    // The engine read the pages through their PNG files in the cache folder.
    int pagesRead = 0;
    // Only the second round recorded calls. Two of its inputs are the pictures a.png and c.png, so
    // the page files are picked out by their prefix.
    for (const nlohmann::json& call : layout.calls()) {
        pagesRead += QString::fromStdString(call["input"]).startsWith(QStringLiteral("pdf_page_")) ? 1 : 0;
    }
    EXPECT_EQ(pagesRead, 2);
}

// Blank pages (the backs of a duplex scan) hold no form: each is a failure with the engine's sentence,
// and the page image rendered for it, which no result will refer to, does not stay in the cache.
TEST_F(BatchFolderScannerTest, APdfPageWithoutAFormLeavesNoPageImage) {
    const QString pdf = native(QDir(folder).filePath(QStringLiteral("arka.pdf")));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(100);
        QPainter painter(&writer);
        // Painting a single dot puts a mark on the page without drawing a form.
        painter.drawText(QPoint(100, 100), QStringLiteral("."));
        writer.newPage();
        painter.drawText(QPoint(100, 100), QStringLiteral("."));
    }
    layout.installEngine();
    layout.setScript(FakeEngineLayout::answer(
        {QStringLiteral("{\"status\":\"no_form\",\"message\":\"Görselde cevap formu bulunamadı\"}")}));
    const QList<BatchScanFileProgress> reports = scan(4);
    ASSERT_EQ(reports.size(), 2);
    for (const BatchScanFileProgress& report : reports) {
        EXPECT_FALSE(report.result.has_value());
        EXPECT_EQ(report.failureMessage(), QStringLiteral("Görselde cevap formu bulunamadı"));
    }
    // The count comes first because the loop below would pass without checking anything if no
    // calls had been recorded.
    ASSERT_EQ(layout.calls().size(), 2) << "each page went to the engine";
    // The page images this scan rendered are the ones its engine was given (other tests running at the
    // same time render theirs into the same cache folder).
    for (const nlohmann::json& call : layout.calls()) {
        const QString input = QString::fromStdString(call["input"]);
        ASSERT_TRUE(input.startsWith(QStringLiteral("pdf_page_"))) << input.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(visionCacheDir()).filePath(input))) << input.toStdString();
    }
}

// A TIFF with three pages next to one PNG gives four reports. Pages are numbered from one in file
// and student names, and both readers are tried in turn.
TEST_F(BatchFolderScannerTest, EveryPageOfAMultiPageTiffIsAReport) {
    const QImage sheetImage(FakeEngineLayout::writeSheetImage(QDir(layout.root()).filePath(QStringLiteral("p.png"))));
    // One byte per pixel matches the single 8-bit sample declared in the tags below, so a scan
    // line can be passed to libtiff unchanged.
    const QImage grey = sheetImage.convertToFormat(QImage::Format_Grayscale8);
    const QString tiff = native(QDir(folder).filePath(QStringLiteral("b.tif")));
    {
        TIFF* tif = TIFFOpen(QFile::encodeName(tiff).constData(), "w");
        // TIFFWriteDirectory closes the current page and begins an empty one, so the tags have to
        // be set again for each page.
        for (int page = 0; page < 3; ++page) {
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, grey.width());
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, grey.height());
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, grey.height());
            for (int y = 0; y < grey.height(); ++y) {
                // Rows are written one at a time because QImage may pad its lines to a multiple of
                // four bytes; libtiff takes only the width it was told.
                TIFFWriteScanline(tif, const_cast<uchar*>(grey.constScanLine(y)), static_cast<std::uint32_t>(y), 0);
            }
            TIFFWriteDirectory(tif);
        }
        // The file is complete only after the close, and both scans below read it from disk.
        TIFFClose(tif);
    }
    sheet(QStringLiteral("c.png"));
    for (const bool withEngine : {false, true}) {
        if (withEngine) {
            layout.installEngine();
            layout.setScript(FakeEngineLayout::okAnswer({{"detectedChoices", {1, 0, 2}}}));
        }
        const QList<BatchScanFileProgress> reports = scan(4);
        ASSERT_EQ(reports.size(), 4) << withEngine;
        for (int page = 0; page < 3; ++page) {
            const BatchScanFileProgress& report = reports[page];
            EXPECT_EQ(report.fileName, QStringLiteral("b.tif (sayfa %1)").arg(page + 1));
            EXPECT_EQ(report.path, tiff);
            ASSERT_TRUE(report.result.has_value()) << report.failureMessage().toStdString();
            EXPECT_EQ(report.result->studentName, QStringLiteral("b (sayfa %1)").arg(page + 1));
            // The result's image must have the size of the sheet that was written as a page, which
            // shows that it opens as a picture of that page.
            EXPECT_EQ(QImage(report.result->imagePath).size(), grey.size()) << "the page itself";
        }
        EXPECT_EQ(reports[3].fileName, QStringLiteral("c.png"));
    }
    int pagesRead = 0;
    for (const nlohmann::json& call : layout.calls()) {
        pagesRead += QString::fromStdString(call["input"]).startsWith(QStringLiteral("pdf_page_")) ? 1 : 0;
    }
    EXPECT_EQ(pagesRead, 3) << "the engine read each page through its own file";
}

// Once the engine has started, its failure is final for that file: the report carries the engine's
// reason and no on-device result replaces it. The neighbouring files are unaffected, and a.png is
// still scored.
TEST_F(BatchFolderScannerTest, EngineFailuresAreReportedWithTheEnginesMessageNeverReadOnDevice) {
    struct Case {
        const char* file;
        nlohmann::json step;
        QString message;
    };
    // Of several lines of error text only the last goes into the message, so the warning in front
    // of "No space left on device" is dropped. Empty output, a no_form answer, an error answer and
    // text that is not JSON each have their own sentence.
    const std::vector<Case> failures = {
        {"b.png", FakeEngineLayout::answer({}, 1, QStringLiteral("uyarı\nNo space left on device")),
         QStringLiteral("Görüntü işleme hatası: No space left on device")},
        {"c.png", FakeEngineLayout::answer({}, 0), QStringLiteral("Görüntü işleme çıktısı boş")},
        {"d.png",
         FakeEngineLayout::answer({QStringLiteral("{\"status\":\"no_form\",\"message\":\"Görselde cevap formu "
                                                  "bulunamadı\",\"paperCorners\":[[0,0],[1,0],[1,1],[0,1]]}")}),
         QStringLiteral("Görselde cevap formu bulunamadı")},
        {"e.png", FakeEngineLayout::answer({QStringLiteral("{\"status\":\"error\",\"message\":\"decode_failed\"}")}),
         QStringLiteral("Görsel çözümlenemedi")},
        {"f.png", FakeEngineLayout::answer({QStringLiteral("not json")}), QStringLiteral("Motor çıktısı okunamadı")},
    };
    sheet(QStringLiteral("a.png"));
    nlohmann::json byInput = nlohmann::json::object();
    for (const Case& c : failures) {
        sheet(QString::fromUtf8(c.file));
        // Steps are keyed by file name. A file without an entry, here a.png, gets the general
        // script.
        byInput[c.file] = c.step;
    }
    layout.installEngine();
    layout.setScript(FakeEngineLayout::okAnswer({{"detectedChoices", {1, 0, 2}}, {"booklet", " A "}}), byInput);
    const QDir sheets(folder);
    // The listing is taken after the sheets are written and before the scan, so a difference
    // afterwards could only come from the scan.
    const QStringList before = sheets.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QList<BatchScanFileProgress> reports = scan(8);
    ASSERT_EQ(reports.size(), 6);
    const OmrSheetResult& engine = *reports[0].result;
    EXPECT_EQ(engine.engineNote, QStringLiteral("OpenCV Multi-Grid Homography + Bubble CV"));
    EXPECT_EQ(engine.correctCount, 3);
    // The script gives no student number, and none is made up. The booklet " A " is trimmed to
    // "A".
    EXPECT_EQ(engine.studentNumber, QString());
    EXPECT_EQ(engine.studentName, QStringLiteral("a"));
    EXPECT_EQ(engine.booklet, QStringLiteral("A"));
    EXPECT_EQ(engine.processingMs, 100);
    for (std::size_t i = 0; i < failures.size(); ++i) {
        // a.png takes the first report, so failure i is found at position i + 1.
        const BatchScanFileProgress& report = reports[static_cast<int>(i) + 1];
        EXPECT_FALSE(report.result.has_value()) << failures[i].file << ": no on-device reading";
        EXPECT_TRUE(report.isEngineFailure()) << failures[i].file;
        // Only the beginning is compared, which allows further detail after the sentence.
        EXPECT_TRUE(report.failureMessage().startsWith(failures[i].message))
            << failures[i].file << ": " << report.failureMessage().toStdString();
    }
    EXPECT_EQ(sheets.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before)
        << "nothing is written into the scanned folder";
}

// An installed engine that cannot be started read nothing: the files are read as without an engine.
TEST_F(BatchFolderScannerTest, AnEngineThatCannotStartLeavesTheFilesToTheOnDeviceReader) {
    const QStringList paths = {sheet(QStringLiteral("a.png")), sheet(QStringLiteral("b.png"))};
    // Root may run any file with an execute bit: the installed engine loses its own.
    QFile::setPermissions(layout.installEngine(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The script would answer successfully if the engine ran, so the on-device note and the empty
    // call list together show that it never started.
    layout.setScript(FakeEngineLayout::okAnswer());
    const QList<BatchScanFileProgress> reports = scan(4);
    ASSERT_EQ(reports.size(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(reports[i].result.has_value()) << reports[i].failureMessage().toStdString();
        EXPECT_EQ(reports[i].result->engineNote, kMobileNote);
        EXPECT_EQ(reports[i].result->imagePath, paths[i]);
        EXPECT_TRUE(reports[i].result->hasMissingIdentity()) << "no number is invented";
    }
    EXPECT_TRUE(layout.calls().isEmpty());
}

// The whole argument list is compared, order included. A batch read passes no corners, unlike a
// single-image read that was given four.
TEST_F(BatchFolderScannerTest, EngineArgumentsOfABatchRead) {
    sheet(QStringLiteral("a.png"));
    layout.installEngine();
    layout.setScript(FakeEngineLayout::okAnswer());
    ASSERT_EQ(scan(8).size(), 1);
    const QList<nlohmann::json> calls = layout.calls();
    ASSERT_EQ(calls.size(), 1);
    const std::vector<std::string> expected = {
        "--input",     native(folder + "/a.png").toStdString(),
        "--out-dir",   visionCacheDir().toStdString(),
        "--questions", "3",
        "--choices",   "5"};
    EXPECT_EQ(calls[0]["args"].get<std::vector<std::string>>(), expected);
}

TEST_F(BatchFolderScannerTest, EngineBatchesOfFourRunTogetherAndInTurn) {
    for (int i = 0; i < 10; ++i) {
        // Four signature bytes pass the header check, and the fake engine answers from its script,
        // so no real picture is needed.
        layout.writeFile(QStringLiteral("sheets/s%1.jpg").arg(i), QByteArray::fromHex("FFD8FFE0"));
    }
    layout.installEngine();
    nlohmann::json slow = FakeEngineLayout::okAnswer();
    // The delay keeps the processes of one batch alive together; with immediate answers an end
    // could be recorded before the last start of its group.
    slow["sleepMs"] = 250;
    layout.setScript(slow);
    // Sixteen processors would allow eight on-device reads at once, so groups of four show that
    // the engine's own batch size applies.
    const QList<BatchScanFileProgress> reports = scan(16);
    ASSERT_EQ(reports.size(), 10);

    // Starts and ends come in groups: 4 starts then 4 ends, 4 and 4, then 2 and 2.
    QStringList kinds;
    for (const QString& event : layout.events()) {
        // Only the first word of an event is kept, since the order of files inside a batch may
        // vary from run to run.
        kinds << event.section(u' ', 0, 0);
    }
    const QStringList four = {"start", "start", "start", "start", "end", "end", "end", "end"};
    const QStringList two = {"start", "start", "end", "end"};
    EXPECT_EQ(kinds, four + four + two);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(reports[i].index, i + 1);
        EXPECT_EQ(reports[i].fileName, QStringLiteral("s%1.jpg").arg(i)) << "reports stay in file order";
    }
}

TEST_F(BatchFolderScannerTest, StoppingTheStreamStartsNoFurtherBatch) {
    for (int i = 0; i < 10; ++i) {
        layout.writeFile(QStringLiteral("sheets/s%1.jpg").arg(i), QByteArray::fromHex("FFD8FFE0"));
    }
    layout.installEngine();
    layout.setScript(FakeEngineLayout::okAnswer());
    // Only two reports are taken, but the batch of four had already been run as a whole, hence
    // four calls and not two.
    const QList<BatchScanFileProgress> reports = scan(4, 2);
    EXPECT_EQ(reports.size(), 2);
    // Give a wrongly started second batch time to show up.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(layout.calls().size(), 4);
}

TEST_F(BatchFolderScannerTest, ImageThatStartsRightButDoesNotDecodeIsADecodeFailure) {
    layout.writeFile(QStringLiteral("sheets/broken.png"),
                     QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(64, '\0'));
    sheet(QStringLiteral("fine.png"));
    const QList<BatchScanFileProgress> reports = scan(2);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].isDecodeFailure());
    EXPECT_EQ(reports[0].failureMessage(), QStringLiteral("Görsel çözümlenemedi"));
    EXPECT_EQ(reports[0].bytes, 72);
    EXPECT_TRUE(reports[1].result.has_value());
}

// Here the consumer keeps reading and only the callback asks for the end. The scan finishes
// handing out the batch it has read, then stops: four reports from ten files.
TEST_F(BatchFolderScannerTest, AStopRequestEndsTheStreamOnlyBetweenBatches) {
    for (int i = 0; i < 10; ++i) {
        layout.writeFile(QStringLiteral("sheets/s%1.jpg").arg(i), QByteArray::fromHex("FFD8FFE0"));
    }
    layout.installEngine();
    layout.setScript(FakeEngineLayout::okAnswer());
    const BatchFolderScannerSource scanner(VisionEngineResolver(layout.appDir(), layout.workDir()), 4);
    bool stop = false;
    // The coroutine uses its captures through the lambda object, so the lambda is kept in a named
    // variable that outlives the awaited task.
    const auto collectAll = [&]() -> QCoro::Task<QList<BatchScanFileProgress>> {
        QList<BatchScanFileProgress> reports;
        QCORO_FOREACH(const BatchScanFileProgress& report,
                      scanner.scanFolder(folder, examTemplate, [&stop] { return stop; })) {
            reports.append(report);
            stop = true; // asked for during the first batch
        }
        co_return reports;
    };
    const QList<BatchScanFileProgress> reports = test_support::awaitTask(collectAll());
    ASSERT_EQ(reports.size(), 4) << "the whole first batch, read already, is reported";
    for (const BatchScanFileProgress& report : reports) {
        EXPECT_TRUE(report.result.has_value());
    }
    EXPECT_EQ(layout.calls().size(), 4) << "no second batch was started";
}
