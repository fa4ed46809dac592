// Shards, part files, resuming and merging through the command itself, on a backend that stands for
// a folder: its files, what each one reads as, and which files each run asked it to read.
#include "cli_test_support.h"
#include "tools/cli/cli_commands.h"
#include "tools/cli/cli_jsonl.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace clitest;

namespace {

// The tests fill files and reportsOf, and the order of files is the folder's order. scanFiles is
// the one place that hands out reports, and scanFolder goes through it, so asked records a run
// whichever way it comes in.
class FolderBackend final : public CliScanBackend {
public:
    QStringList files;
    // Per path, the reports it gives (two for a two-page PDF).
    QHash<QString, QList<CliFileReport>> reportsOf;
    // The stream breaks off after this many reports (the run is stopped).
    std::optional<int> stopAfter;
    QList<QStringList> asked;

    void addImage(const QString& name, std::optional<OmrSheetResult> result) {
        const QString path = QStringLiteral("/sinav/") + name;
        files.append(path);
        // Moving from an optional leaves it engaged, so result can still be tested two lines
        // further on. A nullopt stands for a file that cannot be read and gets the failure text.
        reportsOf[path] = {
            CliFileReport{.path = path,
                          .fileName = name,
                          .result = std::move(result),
                          .failureReason = result ? QString() : QStringLiteral("Görsel çözümlenemedi")}};
    }
    // A PDF is one entry in files but gives one report per page. pdfPage counts from 0 and the
    // shown name from 1: page 0 of 06.pdf is "06.pdf (sayfa 1)".
    void addPdf(const QString& name, const QList<OmrSheetResult>& pages) {
        const QString path = QStringLiteral("/sinav/") + name;
        files.append(path);
        for (int page = 0; page < pages.size(); ++page) {
            reportsOf[path].append(
                CliFileReport{.path = path,
                              .fileName = name + QStringLiteral(" (sayfa %1)").arg(page + 1),
                              .result = pages[page],
                              .pdfPage = page,
                              .pdfPageCount = static_cast<int>(pages.size())});
        }
    }

    QStringList discoverFiles(const QString&) override { return files; }
    QCoro::AsyncGenerator<CliFileReport> scanFolder(QString folder, ExamTemplate examTemplate) override {
        QCORO_FOREACH(CliFileReport & report, scanFiles(folder, files, examTemplate, std::nullopt)) {
            co_yield report;
        }
    }
    QCoro::AsyncGenerator<CliFileReport> scanFiles(QString, QStringList wanted, ExamTemplate,
                                                   std::optional<int>) override {
        // One entry per run, added before anything is yielded, so a run that is stopped or has
        // nothing to read is recorded as well.
        asked.append(wanted);
        // Counts reports, not files: the folder set up below has 7 files and a total of 8, since
        // its PDF gives two.
        int total = 0;
        for (const QString& path : wanted) {
            total += static_cast<int>(reportsOf.value(path).size());
        }
        int given = 0;
        for (const QString& path : wanted) {
            for (CliFileReport report : reportsOf.value(path)) {
                // Tested before the yield, so exactly stopAfter reports come out. At 5 these are
                // the ones for 01.jpg to 05.jpg, and the throw comes in place of the sixth, the
                // first page of 06.pdf.
                if (stopAfter && given == *stopAfter) {
                    throw std::runtime_error("okuma durduruldu");
                }
                // report is a copy, so the numbering, which starts at 1 in each run, leaves
                // reportsOf untouched for the next one.
                report.index = ++given;
                report.total = total;
                co_yield report;
            }
        }
    }
    QCoro::Task<OmrSheetResult> readImage(QString, std::optional<QList<PaperCorner>>, ExamTemplate,
                                          QString) override {
        throw CliScanError(QStringLiteral("kullanılmıyor"));
    }
};

class CliMerge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(out.isValid());
        // The environment holds the address of backend, so a test can change its files or
        // stopAfter between runs and the next run sees it.
        environment.backend = &backend;
        environment.nowMs = [] { return qint64(42); };
        // Seven files in the folder's order: a failed one and a two-page PDF among them, and
        // answers that differ from file to file, so that any change of order shows.
        const char* names[] = {"01.jpg", "02.jpg", "04.png", "05.jpg", "07.jpg"};
        for (int i = 0; i < 5; ++i) {
            const QString name = QString::fromUtf8(names[i]);
            // Students are numbered 100 to 104; i = 4 gives 104 with the answers 4, 1 and a blank.
            backend.addImage(
                name, sheet(QStringLiteral("10%1").arg(i), name, "A", {i % 5, (i + 2) % 5, std::nullopt}));
            // Adding in between puts the broken file in place 3 and, further on, the PDF in place
            // 6. The order of these calls matters, because discoverFiles returns files as they
            // were added.
            if (i == 1) {
                backend.addImage(QStringLiteral("03_bozuk.jpg"), std::nullopt);
            }
            if (i == 3) {
                backend.addPdf(QStringLiteral("06.pdf"), {sheet("601", "Sayfa Bir", "B", {1, 1, 1}),
                                                          sheet("602", "Sayfa İki", "C", {2, 2, 2})});
            }
        }
    }

    // Each run gets an empty capture, so the texts checked afterwards come from the last run
    // alone. The console has to be taken anew as well, since captured has just been replaced.
    int run(QStringList arguments) {
        captured = CapturedConsole();
        environment.console = captured.console();
        return QCoro::waitFor(runCli(arguments, environment));
    }
    // The folder exists but is empty: the file names come from backend.
    int scan(QStringList extra) { return run(QStringList{"scan", folder.path()} + extra); }
    QString file(const QString& name) const { return out.filePath(name); }
    // A file that cannot be opened gives a marker text, so that it does not pass for an empty
    // export.
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    // A JSON export without the moment it was written.
    static QByteArray timeless(QByteArray json) {
        // ordered_json keeps the keys in the order they were read, so the comparison also notices
        // a change in their order.
        auto object = nlohmann::ordered_json::parse(json.toStdString());
        object.erase("exportedAt");
        return QByteArray::fromStdString(object.dump(2));
    }
    // Shard k of n takes files k, k + n, k + 2n and so on: of three shards, p1 holds files 1, 4
    // and 7, p2 holds 2 and 5, p3 holds 3 and 6. Exit codes are not checked here, because the
    // shard with the broken file does not end like the others.
    void makeShards(int count) {
        for (int k = 1; k <= count; ++k) {
            scan({"--shard", QStringLiteral("%1/%2").arg(k).arg(count), "--format", "jsonl", "--out",
                  file(QStringLiteral("p%1.jsonl").arg(k))});
        }
    }

    QTemporaryDir folder;
    QTemporaryDir out;
    FolderBackend backend;
    CapturedConsole captured;
    CliEnvironment environment;
};

TEST_F(CliMerge, ShardsMergedInAnyOrderGiveTheExportOfOneRun) {
    makeShards(3);
    EXPECT_EQ(backend.asked.size(), 3);
    for (const char* format : {"csv", "dat", "json"}) {
        const QString one = file(QStringLiteral("one.") + format);
        const QString merged = file(QStringLiteral("merged.") + format);
        // The broken file travels in p3.jsonl as a failed record, so the merge below has to end
        // with the same code as this single run.
        EXPECT_EQ(scan({"--format", format, "--out", one}), kCliExitSomeFailed) << "one file is unreadable";
        // Parts out of order, and one given twice: still each sheet once, in the folder's order.
        EXPECT_EQ(run({"merge", file("p3.jsonl"), file("p1.jsonl"), file("p2.jsonl"), file("p1.jsonl"),
                       "--format", format, "--out", merged}),
                  kCliExitSomeFailed)
            << captured.errText().toStdString();
        EXPECT_TRUE(captured.errText().contains(QStringLiteral("tekrar eden")))
            << captured.errText().toStdString();
        if (QByteArray(format) == "json") {
            EXPECT_EQ(timeless(contents(merged)), timeless(contents(one)));
        } else {
            EXPECT_EQ(contents(merged), contents(one)) << format;
        }
    }
    const QList<QByteArray> rows = contents(file("merged.csv")).split('\n');
    ASSERT_EQ(rows.size(), 9) << "header, 5 images and 2 PDF pages, final LF";
    EXPECT_TRUE(rows[1].startsWith("100,\"01.jpg\"")) << rows[1].toStdString();
    // Rows 1 to 4 are students 100 to 103; the two PDF pages follow 05.jpg, and 03_bozuk.jpg has
    // no row.
    EXPECT_TRUE(rows[5].startsWith("601,")) << rows[5].toStdString();
    EXPECT_TRUE(rows[6].startsWith("602,")) << rows[6].toStdString();
    EXPECT_TRUE(rows[7].startsWith("104,\"07.jpg\"")) << rows[7].toStdString();
}

TEST_F(CliMerge, AShardThatIsMissingIsNamedAndTheMergeFails) {
    makeShards(3);
    // The exit code alone would not prove that the gap was noticed, as the failed record in
    // p3.jsonl gives the same one; the message below does.
    EXPECT_EQ(run({"merge", file("p1.jsonl"), file("p3.jsonl"), "--out", file("m.csv")}), kCliExitSomeFailed);
    // Shard 2 of 3 holds the 2nd and 5th files (02.jpg and 05.jpg).
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("2 form hiçbir parçada yok: 2. dosya, 5. dosya")))
        << captured.errText().toStdString();
    // Parts 1 and 3 hold files 1, 4, 7 and 3, 6. Without the broken third file that makes three
    // images and two PDF pages, five rows under the header.
    EXPECT_EQ(contents(file("m.csv")).count('\n'), 1 + 5) << "what the parts hold is still exported";
}

TEST_F(CliMerge, PartsOfAnotherExamOrFolderAreRefused) {
    makeShards(2);
    // Same folder and same shard as p2.jsonl, but another template, so the exam is the one
    // difference that can cause the refusal.
    scan({"--shard", "2/2", "--format", "jsonl", "--template", "tyt-sr1800", "--out", file("other.jsonl")});
    EXPECT_EQ(run({"merge", file("p1.jsonl"), file("other.jsonl")}), kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("farklı sınavlardan")))
        << captured.errText().toStdString();

    // With an eighth file the new part speaks of 8 files where p1.jsonl says 7. The same
    // difference has to stop the resume further down.
    backend.addImage(QStringLiteral("08.jpg"), sheet("108", "Yeni", "A", {0, 0, 0}));
    scan({"--shard", "2/2", "--format", "jsonl", "--out", file("bigger.jsonl")});
    EXPECT_EQ(run({"merge", file("p1.jsonl"), file("bigger.jsonl")}), kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("farklı klasörlerden")))
        << captured.errText().toStdString();
    EXPECT_EQ(scan({"--shard", "1/2", "--format", "jsonl", "--resume", file("p1.jsonl")}),
              kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("klasör değişmiş")))
        << captured.errText().toStdString();

    QFile empty(file("empty.jsonl"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(run({"merge", file("empty.jsonl")}), kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("hiç form yok")));
}

TEST_F(CliMerge, AStoppedRunResumedReadsEachSheetOnce) {
    const QString part = file("part.jsonl");
    EXPECT_EQ(scan({"--format", "csv", "--out", file("one.csv")}), kCliExitSomeFailed);

    // Stopped after the first page of the PDF, while the next line was being written.
    backend.stopAfter = 5;
    backend.asked.clear();
    // The exception ends the run, but the five records written before it stay in the part file.
    EXPECT_EQ(scan({"--format", "jsonl", "--out", part}), kCliExitSomeFailed);
    QFile torn(part);
    ASSERT_TRUE(torn.open(QIODevice::Append));
    // The text has no LF, so it counts as an unfinished last line. Resuming has to drop it before
    // writing on, or the next record would be joined to it.
    torn.write("{\"file\": 6, \"files\": 7, \"na");
    torn.close();

    backend.stopAfter.reset();
    backend.asked.clear();
    // The code is kCliExitOk although the part holds a failed record: both files read in this run
    // succeed, and 03_bozuk.jpg is not tried again.
    EXPECT_EQ(scan({"--format", "jsonl", "--resume", part}), kCliExitOk) << captured.errText().toStdString();
    ASSERT_EQ(backend.asked.size(), 1);
    // The PDF is read again for its missing page; the files before it are not read again.
    EXPECT_EQ(backend.asked[0], (QStringList{"/sinav/06.pdf", "/sinav/07.jpg"}));
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("yarım"))) << captured.errText().toStdString();

    const CliPartFile resumed = readPartFile(part);
    EXPECT_FALSE(resumed.tornTail);
    QStringList keys;
    for (const CliSheetRecord& record : resumed.records) {
        keys.append(record.sheetKey());
    }
    // Five records from the stopped run and three from the resumed one, in the folder's order and
    // none twice.
    EXPECT_EQ(keys, (QStringList{"01.jpg", "02.jpg", "03_bozuk.jpg", "04.png", "05.jpg", "06.pdf#1",
                                 "06.pdf#2", "07.jpg"}));
    // Merging looks at the whole part, so the old failure counts again here, unlike in the resumed
    // run.
    EXPECT_EQ(run({"merge", part, "--out", file("merged.csv")}), kCliExitSomeFailed);
    EXPECT_EQ(contents(file("merged.csv")), contents(file("one.csv")));

    // Resumed once more, nothing is left to read.
    backend.asked.clear();
    EXPECT_EQ(scan({"--format", "jsonl", "--resume", part}), kCliExitOk);
    // One entry that is an empty list: the backend is still asked once, for no files.
    EXPECT_EQ(backend.asked, (QList<QStringList>{{}}));
    EXPECT_EQ(readPartFile(part).records.size(), 8);
}

TEST_F(CliMerge, ResumingAPartThatIsNotThereYetReadsEverything) {
    const QString part = file("yeni.jsonl");
    // Shard 2 of 2 holds files 2, 4 and 6. The broken file is the third and falls to the other
    // shard, hence kCliExitOk.
    EXPECT_EQ(scan({"--shard", "2/2", "--format", "jsonl", "--resume", part}), kCliExitOk);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("henüz yok"))) << captured.errText().toStdString();
    EXPECT_EQ(readPartFile(part).records.size(), 4) << "02.jpg, 04.png, 06.pdf (two pages)";

    // The part carries the exam it was made with; going on under another template would mix two
    // exams in one file.
    EXPECT_EQ(scan({"--format", "jsonl", "--template", "tyt-sr1800", "--resume", part}),
              kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("başka bir sınavla")))
        << captured.errText().toStdString();
}

} // namespace
