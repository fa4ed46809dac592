// velumo-cli merge: the part files of one exam (from shards, machines, resumed runs) as the one
// export a single run over the whole folder would have written: the same rows in the same order.
// A part file read twice, or a sheet in two parts, counts once; a sheet in no part is named, and
// the merge then ends with status 1, as a scan with an unread file does.
#include "tools/cli/cli_commands.h"
#include "tools/cli/cli_export_file.h"
#include "tools/cli/cli_jsonl.h"

#include <QMap>
#include <QSet>
#include <algorithm>

namespace {

// The sheets of the parts, each once, in folder order.
struct MergedParts {
    // Sorted by file number, then page, and never empty once collect has succeeded.
    QList<CliSheetRecord> records;
    int duplicates = 0;
    int tornTails = 0;
};

// A Turkish reason when the parts cannot be one exam's, or cannot be read.
std::optional<QString> collect(const QStringList& paths, MergedParts& merged, const CliConsole& console) {
    // The map's key order is the folder order: (3, 0) comes before (5, 1), and (5, 1) before (5,
    // 2), whatever order the parts are given in.
    QMap<std::pair<int, int>, CliSheetRecord> bySheet;
    // The name seen for each file number, over all the parts. Two folders of equal length pass the
    // count check, and this is what tells them apart.
    QHash<int, QString> nameOf;
    // The first record met is the measure for all later ones, within its own part as well as in
    // the others.
    std::optional<CliSheetRecord> first;
    for (const QString& path : paths) {
        CliPartFile part;
        try {
            part = readPartFile(path);
        } catch (const CliScanError& failure) {
            return failure.message();
        }
        // A torn tail is only counted and warned about; the whole lines before it are merged, and
        // the lost sheet shows up as missing unless another part holds it.
        if (part.tornTail) {
            ++merged.tornTails;
            console.err(
                QStringLiteral("Uyarı: %1 dosyasının son satırı yarım (okuma kesilmiş); o form atlandı.\n")
                    .arg(path));
        }
        for (const CliSheetRecord& record : part.records) {
            if (!first) {
                first = record;
            }
            if (record.fileCount != first->fileCount) {
                return QStringLiteral(
                           "Parçalar farklı klasörlerden: %1 %2 dosyalık, ilk parça %3 dosyalık bir "
                           "klasörden.")
                    .arg(path)
                    .arg(record.fileCount)
                    .arg(first->fileCount);
            }
            if (!sameExam(record.examTemplate, first->examTemplate)) {
                return QStringLiteral("Parçalar farklı sınavlardan: %1 (%2), ilk parça %3.")
                    .arg(path, record.examTemplate.templateId, first->examTemplate.templateId);
            }
            const auto known = nameOf.constFind(record.fileNumber);
            if (known != nameOf.cend() && *known != record.fileName) {
                return QStringLiteral("Parçalar farklı klasörlerden: %1. dosya bir parçada %2, %3 içinde %4.")
                    .arg(record.fileNumber)
                    .arg(*known, path, record.fileName);
            }
            nameOf.insert(record.fileNumber, record.fileName);
            // Pages start at 1, so 0 is free to mean the file as a whole: an image, or a file that
            // failed before it had pages.
            const std::pair<int, int> key{record.fileNumber, record.page.value_or(0)};
            // The record read first stays, so the order of the paths decides which one is
            // exported. The checks above have already run, so a duplicate from another folder or
            // exam still stops the merge.
            if (bySheet.contains(key)) {
                ++merged.duplicates;
                continue;
            }
            bySheet.insert(key, record);
        }
    }
    // Parts can be readable and yet hold no line. Stopping here lets the caller and missingSheets
    // take the first record without a check.
    if (!first) {
        return QStringLiteral("Parçalarda hiç form yok.");
    }
    merged.records = bySheet.values();
    return std::nullopt;
}

// The sheets no part holds: "3. dosya" for a file, "5. dosya, sayfa 2" for a page of a PDF.
QStringList missingSheets(const QList<CliSheetRecord>& records) {
    const int fileCount = records.first().fileCount;
    QHash<int, QSet<int>> pagesOf;
    QHash<int, int> pageCountOf;
    for (const CliSheetRecord& record : records) {
        pagesOf[record.fileNumber].insert(record.page.value_or(0));
        // The largest count seen is kept, so records of one PDF that disagree are measured against
        // the longer one.
        pageCountOf[record.fileNumber] = std::max(pageCountOf.value(record.fileNumber), record.pageCount);
    }
    QStringList missing;
    for (int n = 1; n <= fileCount; ++n) {
        if (!pagesOf.contains(n)) {
            missing.append(QStringLiteral("%1. dosya").arg(n));
            continue;
        }
        const QSet<int>& pages = pagesOf.value(n);
        // A record for the whole file (page 0) settles it, so the page loop does not run at all.
        // Otherwise each page from 1 to the PDF's count is looked up.
        for (int page = 1; !pages.contains(0) && page <= pageCountOf.value(n); ++page) {
            if (!pages.contains(page)) {
                missing.append(QStringLiteral("%1. dosya, sayfa %2").arg(n).arg(page));
            }
        }
    }
    return missing;
}

} // namespace

// The options are taken by value, so they live in the coroutine across the co_await; the
// environment is a reference and must outlive the task.
QCoro::Task<int> runMergeCommand(CliOptions options, CliEnvironment& environment) {
    const CliConsole& console = environment.console;
    MergedParts merged;
    // Parts that do not fit together end the command before anything is written.
    if (const auto reason = collect(options.partPaths, merged, console)) {
        console.error(*reason);
        co_return kCliExitBadArguments;
    }
    const ExamTemplate examTemplate = merged.records.first().examTemplate;

    QList<OmrSheetResult> results;
    int failed = 0;
    // A failed sheet gives no row in the export; it is only counted, and it makes the exit status
    // 1.
    for (const CliSheetRecord& record : merged.records) {
        if (record.result) {
            results.append(*record.result);
        } else {
            ++failed;
        }
    }
    bool ok = failed == 0;
    const QStringList missing = missingSheets(merged.records);
    // Missing sheets do not stop the export: what the parts hold is still written, and only the
    // status tells that it is incomplete.
    if (!missing.isEmpty()) {
        constexpr int kNamed = 10;
        QStringList named = missing.mid(0, kNamed);
        // With 13 missing, ten are named and "…" follows, while the message's count still says 13.
        if (missing.size() > kNamed) {
            named.append(QStringLiteral("…"));
        }
        console.error(
            QStringLiteral("%1 form hiçbir parçada yok: %2. Eksik parçaları okuyup (gerekirse --resume "
                           "ile) yeniden birleştirin.")
                .arg(missing.size())
                .arg(named.join(QStringLiteral(", "))));
        ok = false;
    }

    const std::unique_ptr<IResultExporter> exporter = makeResultExporter(options.format);
    const QByteArray bytes = co_await exporter->exportResults(results, examTemplate);
    const QString outPath = options.outPath.value_or(defaultExportFileName(examTemplate, options.format));
    if (outPath == QStringLiteral("-")) {
        console.writeOut(bytes);
    } else if (!writeExportFile(outPath, bytes, console)) {
        ok = false;
    }
    // Sheets are those read plus those failed; missing ones come on top. 38 read, 2 failed and 5
    // missing are reported as 40 forms and 5 missing.
    console.err(QStringLiteral("Birleştirildi: %1 parça · %2 form · %3 okundu · %4 hatalı · %5 eksik%6\n")
                    .arg(options.partPaths.size())
                    .arg(merged.records.size())
                    .arg(results.size())
                    .arg(failed)
                    .arg(missing.size())
                    .arg(merged.duplicates > 0
                             ? QStringLiteral(" · %1 tekrar eden form bir kez alındı").arg(merged.duplicates)
                             : QString()));
    co_return ok ? kCliExitOk : kCliExitSomeFailed;
}
