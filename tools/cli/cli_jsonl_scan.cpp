// scan --format jsonl: the share of the folder read into a part file, one line per sheet, flushed
// as each is reported, so that a killed run keeps what it finished and --resume carries on from it.
#include "tools/cli/cli_interrupt.h"
#include "tools/cli/cli_commands.h"
#include "tools/cli/cli_jsonl.h"
#include "tools/cli/cli_shard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

namespace {

// What an earlier run of this part already wrote.
struct ResumeState {
    QSet<QString> sheetKeys;
    // Per PDF: the pages done and how many it has.
    QHash<QString, QSet<int>> pagesDone;
    QHash<QString, int> pageCount;
    qint64 completeBytes = 0;
    bool exists = false;
    int records = 0;
};

QString partFileName(const ExamTemplate& examTemplate, const CliShard& shard) {
    if (shard.count == 1) {
        return QStringLiteral("velumo_%1.jsonl").arg(examTemplate.templateId);
    }
    return QStringLiteral("velumo_%1.part%2-%3.jsonl")
        .arg(examTemplate.templateId)
        .arg(shard.index)
        .arg(shard.count);
}

bool samePath(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Loads the part to resume; the Turkish reason when it does not belong to this folder and exam.
std::optional<QString> loadResume(const QString& path, int fileCount, const ExamTemplate& examTemplate,
                                  ResumeState& state, const CliConsole& console) {
    if (!QFileInfo::exists(path)) {
        console.err(QStringLiteral("Parça dosyası henüz yok, baştan okunuyor: %1\n").arg(path));
        return std::nullopt;
    }
    CliPartFile part;
    try {
        part = readPartFile(path);
    } catch (const CliScanError& failure) {
        return failure.message();
    }
    for (const CliSheetRecord& record : part.records) {
        if (record.fileCount != fileCount) {
            return QStringLiteral("%1 %2 dosyalık bir klasörden, bu klasörde %3 dosya var: klasör değişmiş; "
                                  "yeni bir parça dosyasıyla baştan okuyun.")
                .arg(path)
                .arg(record.fileCount)
                .arg(fileCount);
        }
        if (!sameExam(record.examTemplate, examTemplate)) {
            return QStringLiteral("%1 başka bir sınavla okunmuş (%2); aynı şablonu ya da anahtarı verin.")
                .arg(path, record.examTemplate.templateId);
        }
        state.sheetKeys.insert(record.sheetKey());
        if (record.page) {
            state.pagesDone[record.fileName].insert(*record.page);
            state.pageCount[record.fileName] = record.pageCount;
        }
    }
    if (part.tornTail) {
        console.err(QStringLiteral("Uyarı: %1 dosyasının son satırı yarım kalmış; o form yeniden okunacak.\n")
                        .arg(path));
    }
    state.exists = true;
    state.completeBytes = part.completeBytes;
    state.records = static_cast<int>(part.records.size());
    return std::nullopt;
}

bool fullyDone(const QString& fileName, const ResumeState& state) {
    if (state.pagesDone.contains(fileName)) {
        return state.pagesDone.value(fileName).size() >= state.pageCount.value(fileName);
    }
    return state.sheetKeys.contains(fileName);
}

// Opens the part file for writing: appended to when it is the part being resumed (cut back to its
// last whole line), otherwise started afresh.
bool openPart(QFile& file, bool append, qint64 keepBytes, const CliConsole& console) {
    const bool opened =
        append ? file.open(QIODevice::ReadWrite) && file.resize(keepBytes) && file.seek(keepBytes)
               : file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!opened) {
        console.error(
            QStringLiteral("Parça dosyası yazılamadı: %1: %2").arg(file.fileName(), file.errorString()));
    }
    return opened;
}

} // namespace

QCoro::Task<int> runJsonlScan(CliOptions options, ExamTemplate examTemplate, QStringList allFiles,
                              CliEnvironment& environment) {
    const CliConsole& console = environment.console;
    const CliShard shard = shardOf(options);
    const int fileCount = static_cast<int>(allFiles.size());

    ResumeState resume;
    if (options.resumePath) {
        if (const auto reason = loadResume(*options.resumePath, fileCount, examTemplate, resume, console)) {
            console.error(*reason);
            co_return kCliExitBadArguments;
        }
    }

    QHash<QString, int> numberOf;
    for (int i = 0; i < fileCount; ++i) {
        numberOf.insert(allFiles[i], i + 1);
    }
    QStringList toRead;
    int skippedFiles = 0;
    for (const QString& path : shareOf(allFiles, options)) {
        if (fullyDone(QFileInfo(path).fileName(), resume)) {
            ++skippedFiles;
        } else {
            toRead.append(path);
        }
    }

    const QString outPath =
        options.outPath.value_or(options.resumePath.value_or(partFileName(examTemplate, shard)));
    const bool toStdout = outPath == QStringLiteral("-");
    QFile file(outPath);
    if (!toStdout && !openPart(file, resume.exists && samePath(outPath, *options.resumePath),
                               resume.completeBytes, console)) {
        co_return kCliExitSomeFailed;
    }
    if (skippedFiles > 0) {
        console.err(QStringLiteral("%1 dosya önceden okunmuş, atlanıyor (%2).\n")
                        .arg(skippedFiles)
                        .arg(*options.resumePath));
    }

    QElapsedTimer clock;
    clock.start();
    int written = 0;
    int failed = 0;
    // A run of thousands of sheets frees the cache as it goes, a few dozen sheets at a time (each
    // release also looks through the cache folder once).
    constexpr qsizetype kReleaseEvery = 64;
    QList<OmrSheetResult> writtenResults;
    bool ok = true;
    CliProgress progress(console);
    try {
        QCORO_FOREACH(const CliFileReport& report,
                      environment.backend->scanFiles(options.target, toRead, examTemplate, options.jobs)) {
            progress.report(report);
            CliSheetRecord record{.fileNumber = numberOf.value(report.path),
                                  .fileCount = fileCount,
                                  .fileName = QFileInfo(report.path).fileName(),
                                  .page =
                                      report.pdfPage ? std::optional<int>(*report.pdfPage + 1) : std::nullopt,
                                  .pageCount = report.pdfPageCount,
                                  .shard = shard.text(),
                                  .examTemplate = examTemplate,
                                  .result = report.result,
                                  .failureReason = report.failureReason};
            // A page of a PDF that was cut short is read again with its PDF; its line is already there.
            if (resume.sheetKeys.contains(record.sheetKey())) {
                continue;
            }
            const QByteArray line = sheetRecordLine(record);
            if (toStdout) {
                console.writeOut(line);
            } else if (file.write(line) != line.size() || !file.flush()) {
                progress.finish();
                console.error(
                    QStringLiteral("Parça dosyası yazılamadı: %1: %2").arg(outPath, file.errorString()));
                ok = false;
                break;
            }
            ++written;
            if (!report.result) {
                ++failed;
            } else {
                // Its line is written: no part file or merge refers to the sheet's cached images.
                writtenResults.append(*report.result);
                if (writtenResults.size() >= kReleaseEvery) {
                    environment.backend->releaseCachedImages(writtenResults);
                    writtenResults.clear();
                }
            }
        }
    } catch (const std::exception& failure) {
        ok = false;
        progress.finish();
        console.error(QStringLiteral("%1: okuma yarıda kesildi: %2")
                          .arg(options.target, QString::fromUtf8(failure.what())));
    }
    progress.finish();
    environment.backend->releaseCachedImages(writtenResults);
    // Ctrl-C: the backend started no further file; every finished sheet is in the part file already.
    const bool interrupted = environment.interrupted && environment.interrupted();
    if (interrupted) {
        console.err(QStringLiteral("Yarıda kesildi: %1 form yazıldı; kalanlar --resume %2 ile okunur.\n")
                        .arg(written)
                        .arg(toStdout ? QStringLiteral("DOSYA") : outPath));
    }
    if (!toStdout && ok) {
        console.err(QStringLiteral("Kaydedildi: %1\n").arg(QFileInfo(outPath).absoluteFilePath()));
    }
    console.err(
        QStringLiteral("Özet: parça %1 · %2 form yazıldı · %3 hatalı · %4 dosya önceden okunmuş · %5 sn\n")
            .arg(shard.text())
            .arg(written)
            .arg(failed)
            .arg(skippedFiles)
            .arg(QLocale::c().toString(static_cast<double>(clock.elapsed()) / 1000.0, 'f', 2)));
    if (interrupted) {
        co_return kCliExitInterrupted;
    }
    co_return ok&& failed == 0 ? kCliExitOk : kCliExitSomeFailed;
}
