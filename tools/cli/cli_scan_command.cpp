/*
 * Reads a folder of sheets against one template, then exports the results, optionally sends them
 * to a web service, and sums up the run. The folder, its listing and the output target are checked
 * first, so a bad call ends before reading. Reports from the backend are gathered into one tally,
 * which feeds the export, the send, the summary and the exit code. JSON lines output leaves for
 * its own routine after the checks. Cached images are released only after export and send.
 */
#include "omr_data/connectors/rest_webhook_connector.h"
#include "omr_data/exporters/export_file_writer.h"
#include "tools/cli/cli_commands.h"
#include "tools/cli/cli_export_file.h"
#include "tools/cli/cli_shard.h"
#include "tools/cli/cli_interrupt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>

namespace {

// What one pass over the reports leaves behind. A broken or interrupted pass still carries the
// results gathered until then, so the caller can export them.
struct ScanTally {
    QList<OmrSheetResult> results;
    // The index of the latest report, taken over from the backend rather than counted here.
    int files = 0;
    int failed = 0;
    // The names of the files that gave no result, for the summary.
    QStringList failedNames;
    // The stream ended early (a file vanished or became unreadable after listing).
    bool broken = false;
    // The user stopped the scan (Ctrl-C): what was read so far is exported.
    bool interrupted = false;
    // The file count the backend announced with the latest report. After an interrupt, files 40 of
    // total 100 means a cut run, whereas 100 of 100 means the stop came too late to matter and the
    // run counts as complete.
    int total = 0;
};

int suspectCount(const QList<OmrSheetResult>& results) {
    return static_cast<int>(std::count_if(results.cbegin(), results.cend(),
                                          [](const OmrSheetResult& r) { return r.hasSuspects(); }));
}

// share: the files to read, none for the whole folder at the backend's own count.
QCoro::Task<ScanTally> readFolder(const QString& folder, const std::optional<QStringList>& share,
                                  std::optional<int> jobs, const ExamTemplate& examTemplate,
                                  CliEnvironment& environment) {
    ScanTally tally;
    CliProgress progress(environment.console);
    try {
        // A given share goes file by file to scanFiles along with the job count. Without a share,
        // jobs is not passed on, so a caller that wants a job count must also give a share.
        QCoro::AsyncGenerator<CliFileReport> reports =
            share ? environment.backend->scanFiles(folder, *share, examTemplate, jobs)
                  : environment.backend->scanFolder(folder, examTemplate);
        QCORO_FOREACH(const CliFileReport& report, reports) {
            tally.files = report.index;
            if (report.result) {
                tally.results.append(*report.result);
            } else {
                // A file without a result does not stop the loop; it is only counted and named.
                ++tally.failed;
                tally.failedNames.append(report.fileName);
            }
            tally.total = report.total;
            progress.report(report);
        }
        // The backend ends the stream early after an interrupt, once the files being read are in.
        tally.interrupted = environment.interrupted && environment.interrupted() && tally.files < tally.total;
    } catch (const std::exception& failure) {
        // The exception stops here and becomes a flag, so results already in the tally reach the
        // export. Progress is finished before the error is printed, as on the normal path below.
        tally.broken = true;
        progress.finish();
        environment.console.error(
            QStringLiteral("%1: okuma yarıda kesildi: %2").arg(folder, QString::fromUtf8(failure.what())));
        co_return tally;
    }
    progress.finish();
    co_return tally;
}

} // namespace

// The template id and the format decide the name: id "abc" with the extension "csv" gives
// "velumo_abc.csv".
QString defaultExportFileName(const ExamTemplate& examTemplate, ExportFormat format) {
    return QStringLiteral("velumo_%1.%2").arg(examTemplate.templateId, exportFormatExtension(format));
}

// Options and template are taken by value, so the coroutine owns them across its suspensions. The
// environment is a reference and must outlive the task.
QCoro::Task<int> runScanCommand(CliOptions options, ExamTemplate examTemplate, CliEnvironment& environment) {
    const CliConsole& console = environment.console;
    const QFileInfo folder(options.target);
    if (!folder.exists()) {
        console.error(QStringLiteral("Klasör bulunamadı: %1").arg(options.target));
        co_return kCliExitBadArguments;
    }
    // Tested apart from existence so that a single image gets a pointer to the read command.
    if (!folder.isDir()) {
        console.error(QStringLiteral("Bir klasör değil: %1 (tek bir görüntü için: velumo-cli read)")
                          .arg(options.target));
        co_return kCliExitBadArguments;
    }
    const QStringList allFiles = environment.backend->discoverFiles(options.target);
    if (allFiles.isEmpty()) {
        console.error(
            QStringLiteral("Desteklenen dosya yok: %1 (JPG, PNG, WEBP, TIFF, PDF)").arg(options.target));
        co_return kCliExitSomeFailed;
    }

    // A target that cannot be written is found now, not after an hour of reading.
    const QString outPath = options.outPath.value_or(defaultExportFileName(examTemplate, options.format));
    // A dash means standard output, which has no path to test.
    if (outPath != QStringLiteral("-")) {
        if (const std::optional<QString> problem = checkWritableTarget(outPath)) {
            console.error(*problem);
            co_return kCliExitBadArguments;
        }
    }

    console.err(QStringLiteral("Şablon: %1 (%2) · %3 Soru · %4 Şık\n")
                    .arg(examTemplate.templateTitle, examTemplate.templateId)
                    .arg(examTemplate.questionCount)
                    .arg(examTemplate.choiceCount));
    // Gets the full listing, not a share. Nothing below runs for this format, neither the exporter
    // nor the send nor the summary.
    if (options.jsonLines) {
        co_return co_await runJsonlScan(options, examTemplate, allFiles, environment);
    }
    QElapsedTimer clock;
    clock.start();
    // Either option leads to an explicit list. With --jobs alone the shard is 1/1, so the list
    // holds every discovered file, but it goes through the call that accepts a job count.
    const std::optional<QStringList> share = options.shardCount || options.jobs
                                                 ? std::optional<QStringList>(shareOf(allFiles, options))
                                                 : std::nullopt;
    const ScanTally tally =
        co_await readFolder(options.target, share, options.jobs, examTemplate, environment);
    // Taken before export and send, so the summary shows reading time only.
    const qint64 elapsedMs = clock.elapsed();

    // From here on ok can only fall to false. A failed export does not skip the send below; both
    // are tried and either one spoils the exit code.
    bool ok = tally.failed == 0 && !tally.broken;
    if (tally.interrupted) {
        console.err(QStringLiteral("Yarıda kesildi: %1 / %2 dosya okundu; dışa aktarım yalnızca bunları içeriyor.\n")
                        .arg(tally.files)
                        .arg(tally.total));
    }

    const std::unique_ptr<IResultExporter> exporter = makeResultExporter(options.format);
    const QByteArray bytes = co_await exporter->exportResults(tally.results, examTemplate);
    // Standard output receives the export bytes alone; the template line, warnings and summary go
    // through console.err, so the output can be piped.
    if (outPath == QStringLiteral("-")) {
        environment.console.writeOut(bytes);
    } else if (!writeExportFile(outPath, bytes, console)) {
        ok = false;
    }

    if (options.webhookUrl) {
        const QString shownAddress = RestWebhookConnector::displayAddress(*options.webhookUrl);
        if (RestWebhookConnector::sendsTokenInTheClear(*options.webhookUrl, options.webhookToken)) {
            console.err(QStringLiteral("Uyarı: anahtar şifrelenmeden (http) başka bir makineye gidiyor: %1 "
                                       "— https:// kullanın.\n")
                            .arg(shownAddress));
        }
        // Asking for a send with no results counts as a failure, and no connector is made.
        if (tally.results.isEmpty()) {
            console.error(QStringLiteral("Servise gönderilecek sonuç yok: %1").arg(shownAddress));
            ok = false;
        } else {
            // A factory in the environment takes precedence over the REST connector, which lets
            // the caller supply another way of sending.
            std::unique_ptr<IRemoteServiceConnector> connector =
                environment.connectorFor
                    ? environment.connectorFor(*options.webhookUrl, options.webhookToken)
                    : std::make_unique<RestWebhookConnector>(*options.webhookUrl, options.webhookToken);
            if (co_await connector->sendResults(tally.results, examTemplate)) {
                console.err(
                    QStringLiteral("Sonuçlar servise gönderildi ✓ (%1 kayıt)\n").arg(tally.results.size()));
            } else {
                console.error(QStringLiteral("Servise gönderim başarısız: %1").arg(shownAddress));
                ok = false;
            }
        }
    }

    // No export or send refers to the cached images of the sheets: this run is done with them.
    environment.backend->releaseCachedImages(tally.results);

    // With 10 files of which 2 gave no result, this reads 10, 8 and 2. The C locale keeps a
    // decimal point whatever the system language: 12340 ms is shown as 12.34.
    console.err(QStringLiteral("Özet: %1 dosya · %2 okundu · %3 hatalı · %4 şüpheli · %5 sn\n")
                    .arg(tally.files)
                    .arg(tally.results.size())
                    .arg(tally.failed)
                    .arg(suspectCount(tally.results))
                    .arg(QLocale::c().toString(static_cast<double>(elapsedMs) / 1000.0, 'f', 2)));
    if (!tally.failedNames.isEmpty()) {
        console.err(QStringLiteral("Okunamayan dosyalar: %1\n").arg(tally.failedNames.join(QStringLiteral(", "))));
    }
    // An interrupt outranks ok, so its exit code is returned even when files, export or send
    // failed too.
    if (tally.interrupted) {
        co_return kCliExitInterrupted;
    }
    co_return ok ? kCliExitOk : kCliExitSomeFailed;
}
