/*
 * Checks the JSONL records that carry scanned sheets between runs of the command: one sheet,
 * failed file or PDF page per line. Records built here go through sheetRecordLine and back through
 * sheetRecordFromLine, and what returns is compared with what was written, down to the bytes of
 * the CSV and DAT exports. Lines that are no valid record must be refused with OmrJsonTypeError.
 * readPartFile is then tried on files on disk, where a last line cut short is put up with and a
 * broken whole line is an error.
 */
#include "omr_data/exporters/export_format.h"
#include "omr_domain/entities/omr_json.h"
#include "tools/cli/cli_backend.h"
#include "tools/cli/cli_jsonl.h"
#include "tools/cli/cli_result_json.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ExamTemplate exam() {
    ExamTemplate t;
    t.templateId = QStringLiteral("tyt-deneme");
    t.templateTitle = QStringLiteral("TYT Deneme — Şubat");
    t.questionCount = 6;
    t.choiceCount = 5;
    // The last of the six questions has no key, so the list has to carry an empty place as well as
    // the indexes 0 to 4.
    t.answerKey = {0, 1, 2, 3, 4, std::nullopt};
    t.wrongsPerPenalty = 3.5;
    return t;
}

// A sheet that fills every field, with the values that are easy to lose on the way: Turkish
// letters and quotes, a line break, a patch of raw bytes, reals that are not round.
OmrSheetResult richSheet() {
    OmrSheetResult r;
    r.id = QStringLiteral("/sinav/ayşe.jpg_1766140000000000_3");
    r.studentNumber = QStringLiteral("0012345678");
    r.studentName = QStringLiteral("AYŞE \"GÜL\" ÇELİK\nİKİNCİ SATIR");
    r.booklet = QStringLiteral("B");
    r.correctCount = 3;
    r.wrongCount = 2;
    r.blankCount = 1;
    // Two wrong answers over the 3.5 of exam() take about 0.5714 from 3, which leaves about
    // 2.4286. The decimals never end, so a writer that shortened reals would fail the exact
    // comparison later.
    r.netScore = 3.0 - 2.0 / 3.5;
    r.processingMs = 412;
    // The length of 5 is given because the patch begins with a zero byte, at which a plain C
    // string would end. The first strip has patch, choices and levels but no resolved choice, the
    // second the reverse, so present and absent values are both covered.
    r.suspectStrips = {
        SuspectStrip{.questionIndex = 4,
                     .patch = QByteArray("\x00\xff\x10\n\"", 5),
                     .resolvedChoice = std::nullopt,
                     .resolved = false,
                     .kind = SuspectKind::doubleMark,
                     .choices = {0, 2},
                     .levels = {0.1234567890123, 0.87, 0.5}},
        SuspectStrip{
            .questionIndex = 1, .resolvedChoice = 3, .resolved = true, .kind = SuspectKind::faintSecond}};
    r.synced = true;
    r.imagePath = QStringLiteral("/sinav/ayşe.jpg");
    r.flatImagePath = QStringLiteral("/tmp/velumo_omr_cache/flat_1.jpg");
    // The two sections hold three answers each, and joined in order they are the flat
    // detectedChoices below, blank at index 1 included.
    r.sections = {OmrSectionResult{.sectionIndex = 0,
                                   .name = QStringLiteral("Türkçe"),
                                   .questionCount = 3,
                                   .choiceCount = 5,
                                   .detectedChoices = {0, std::nullopt, 2}},
                  OmrSectionResult{.sectionIndex = 1,
                                   .name = QStringLiteral("Matematik"),
                                   .questionCount = 3,
                                   .choiceCount = 5,
                                   .detectedChoices = {3, 4, 1}}};
    r.detectedChoices = {0, std::nullopt, 2, 3, 4, 1};
    r.answerKey = {0, 1, 2, 3, 4, std::nullopt};
    r.choiceCount = 5;
    r.engineNote = QStringLiteral("OpenCV Multi-Grid Homography + Bubble CV");
    r.paperCorners = QList<double>{0.01, 0.02, 0.98, 0.015, 0.99, 0.97, 0.005, 0.985};
    r.cornersSource = QStringLiteral("auto");
    r.tcKimlikNo = QStringLiteral("10000000146");
    r.detectedFields = {OmrDetectedField{.kind = QStringLiteral("studentNumber"),
                                         .label = QStringLiteral("Öğrenci No"),
                                         .value = QStringLiteral("0012345678"),
                                         .columns = 10,
                                         .rows = 10,
                                         .markedCount = 10,
                                         .suspectColumns = {3}}};
    return r;
}

// The exporter is a coroutine; waitFor runs an event loop until it is done, so the tests can
// compare the bytes directly.
QByteArray exported(ExportFormat format, const OmrSheetResult& r) {
    return QCoro::waitFor(makeResultExporter(format)->exportResults({r}, exam()));
}

TEST(CliJsonl, ASheetComesBackFromItsLineWithEveryField) {
    const OmrSheetResult sheet = richSheet();
    const CliSheetRecord record{.fileNumber = 4,
                                .fileCount = 9,
                                .fileName = QStringLiteral("ayşe.jpg"),
                                .shard = QStringLiteral("1/3"),
                                .examTemplate = exam(),
                                .result = sheet};
    // studentName holds a real line break, which has to be escaped inside the JSON text: a raw one
    // would cut the record in two for a reader that goes line by line.
    const QByteArray line = sheetRecordLine(record);
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1) << "one sheet, one line, whatever its texts hold";

    const CliSheetRecord back = sheetRecordFromLine(line);
    EXPECT_EQ(back.fileNumber, 4);
    EXPECT_EQ(back.fileCount, 9);
    EXPECT_EQ(back.fileName, QStringLiteral("ayşe.jpg"));
    // No page was set, so it must come back as absent and not as some number.
    EXPECT_FALSE(back.page);
    EXPECT_EQ(back.shard, QStringLiteral("1/3"));
    EXPECT_TRUE(sameExam(back.examTemplate, exam()));
    EXPECT_EQ(back.examTemplate.templateTitle, exam().templateTitle);
    ASSERT_TRUE(back.result);
    // Field by field through the full form (which names every field), and what the exports make of it.
    EXPECT_EQ(sheetResultToJson(*back.result), sheetResultToJson(sheet));
    // Patch and net score are also compared outside JSON: a value that sheetResultToJson altered
    // would be altered alike on both sides above, and the difference would not show.
    EXPECT_EQ(back.result->suspectStrips[0].patch, sheet.suspectStrips[0].patch);
    EXPECT_EQ(back.result->netScore, sheet.netScore);
    EXPECT_EQ(back.result->toMarkJson("t", "T"), sheet.toMarkJson("t", "T"));
    for (const ExportFormat format : {ExportFormat::csv, ExportFormat::dat}) {
        EXPECT_EQ(exported(format, *back.result), exported(format, sheet))
            << exportFormatExtension(format).toStdString();
    }
}

TEST(CliJsonl, AFailedFileAndAPdfPageKeepTheirPlace) {
    // A failed file carries a reason in place of a result, and keeps its number among the files.
    const CliSheetRecord failed{.fileNumber = 2,
                                .fileCount = 3,
                                .fileName = QStringLiteral("bozuk.jpg"),
                                .shard = QStringLiteral("2/2"),
                                .examTemplate = exam(),
                                .failureReason = QStringLiteral("Dosya desteklenen bir görüntü değil.")};
    const CliSheetRecord back = sheetRecordFromLine(sheetRecordLine(failed));
    EXPECT_FALSE(back.result);
    EXPECT_EQ(back.failureReason, failed.failureReason);

    // The copy keeps file number, shard and template, and adds a result and page 2 of 3. The key
    // joins name and page, deneme.pdf#2, because the pages of one PDF share a file name and would
    // otherwise pass for the same sheet.
    CliSheetRecord page = failed;
    page.fileName = QStringLiteral("deneme.pdf");
    page.page = 2;
    page.pageCount = 3;
    page.result = richSheet();
    const CliSheetRecord pageBack = sheetRecordFromLine(sheetRecordLine(page));
    EXPECT_EQ(pageBack.page, 2);
    EXPECT_EQ(pageBack.pageCount, 3);
    EXPECT_EQ(pageBack.sheetKey(), QStringLiteral("deneme.pdf#2"));
    EXPECT_NE(pageBack.sheetKey(), sheetRecordFromLine(sheetRecordLine(failed)).sheetKey());
}

TEST(CliJsonl, LinesThatAreNoRecordAreRefused) {
    const QByteArray good = sheetRecordLine(CliSheetRecord{.fileNumber = 1,
                                                           .fileCount = 1,
                                                           .fileName = QStringLiteral("a.jpg"),
                                                           .shard = QStringLiteral("1/1"),
                                                           .examTemplate = exam(),
                                                           .result = richSheet()});
    // Makes a bad line from the good one by replacing a single key, at the top level or inside the
    // named object, so that each case has one reason to be refused. A nullptr becomes a JSON null.
    const auto changed = [&good](const char* key, nlohmann::ordered_json value,
                                 const char* inside = nullptr) {
        auto object = nlohmann::ordered_json::parse(good.toStdString());
        (inside ? object[inside][key] : object[key]) = std::move(value);
        return QByteArray::fromStdString(object.dump());
    };
    // The good record is file 1 of 1, so file 2 is already beyond the end. The first two cases are
    // no JSON object at all.
    const struct {
        const char* name;
        QByteArray line;
    } cases[] = {
        {"no JSON", "{\"file\": 1, "},
        {"a list", "[1, 2]"},
        {"file as text", changed("file", "1")},
        {"file beyond files", changed("file", 2)},
        {"page beyond pages", changed("page", 2)},
        {"no name", changed("name", nullptr)},
        {"net score as text", changed("netScore", "3,5", "sheet")},
        {"choice as a fraction", changed("detectedChoices", {0.5}, "sheet")},
        {"strip without its kind", changed("suspectStrips", {{{"questionIndex", 1}}}, "sheet")},
        {"no template", changed("template", nullptr)},
    };
    for (const auto& c : cases) {
        // Text that is no JSON has to give the same exception type as a field of the wrong type,
        // so a caller needs only one catch for a bad line.
        EXPECT_THROW(sheetRecordFromLine(c.line), OmrJsonTypeError) << c.name;
    }
}

TEST(CliJsonl, APartFileCutOffWhileWritingKeepsItsWholeLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jsonl"));
    CliSheetRecord record{.fileNumber = 1,
                          .fileCount = 3,
                          .fileName = QStringLiteral("a.jpg"),
                          .shard = QStringLiteral("1/1"),
                          .examTemplate = exam(),
                          .result = richSheet()};
    // The record already ends in LF, so the one added here makes an empty line.
    QByteArray bytes = sheetRecordLine(record) + "\n";
    record.fileNumber = 2;
    record.fileName = QStringLiteral("b.jpg");
    bytes += sheetRecordLine(record);
    // Measured before the torn piece is added: completeBytes must be the offset just after the
    // last whole line, with the empty line counted in.
    const qint64 whole = bytes.size();
    record.fileNumber = 3;
    // The first 40 bytes of a record, without its LF, look like a write that was cut off.
    bytes += sheetRecordLine(record).left(40);
    {
        // The inner scope closes the file, which writes out its buffer, before readPartFile opens
        // it by name.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const CliPartFile part = readPartFile(path);
    ASSERT_EQ(part.records.size(), 2) << "the empty line is skipped, the torn one left out";
    EXPECT_EQ(part.records[1].fileName, QStringLiteral("b.jpg"));
    EXPECT_TRUE(part.tornTail);
    EXPECT_EQ(part.completeBytes, whole);

    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sheetRecordLine(record) + "{bozuk}\n");
    }
    try {
        readPartFile(path);
        FAIL() << "a broken whole line must be refused";
    } catch (const CliScanError& failure) {
        EXPECT_TRUE(failure.message().contains(QStringLiteral("satır 2"))) << failure.message().toStdString();
    }
    EXPECT_THROW(readPartFile(dir.filePath(QStringLiteral("yok.jsonl"))), CliScanError);
}

} // namespace
