#include "tools/cli/engine_bridge_backend.h"

#include "omr_data/sources/engine_bridge/vision_cache.h"
#include "omr_domain/entities/omr_json.h"
#include "omr_domain/failures/omr_failure.h"

#include <QThread>

CliFileReport cliReportFrom(const BatchScanFileProgress& progress) {
    CliFileReport report{.path = progress.path,
                         .fileName = progress.fileName,
                         .index = progress.index,
                         .total = progress.total,
                         .result = progress.result,
                         .pdfPage = progress.pdfPage,
                         .pdfPageCount = progress.pdfPageCount};
    if (!report.result) {
        report.failureReason =
            progress.failure ? progress.failureMessage() : QStringLiteral("Dosya okunamadı.");
    }
    return report;
}

void EngineBridgeBackend::releaseCachedImages(const QList<OmrSheetResult>& results) {
    const QString dir = visionCacheDir();
    removeCacheImages(dir, referencedImagePaths(results));
    removeUnreferencedCacheFiles(dir, {});
}

QStringList EngineBridgeBackend::discoverFiles(const QString& folder) {
    return BatchFolderScannerSource::discoverFiles(folder);
}

QCoro::AsyncGenerator<CliFileReport> EngineBridgeBackend::scanFolder(QString folder,
                                                                     ExamTemplate examTemplate) {
    QCORO_FOREACH(CliFileReport & report,
                  scanFiles(folder, discoverFiles(folder), examTemplate, std::nullopt)) {
        co_yield report;
    }
}

QCoro::AsyncGenerator<CliFileReport> EngineBridgeBackend::scanFiles(QString, QStringList files,
                                                                    ExamTemplate examTemplate,
                                                                    std::optional<int> jobs) {
    // A scanner of its own for this count; it lives in this coroutine as long as its stream. The
    // streaming read keeps every engine process busy, which unattended runs of thousands of sheets
    // need more than the screen's batch by batch progress.
    // Without an engine the count is that of the on-device reader's workers (2 .. 8).
    const BatchFolderScannerSource scanner(VisionEngineResolver(), jobs,
                                           jobs.value_or(QThread::idealThreadCount()));
    QCORO_FOREACH(const BatchScanFileProgress& progress, scanner.streamFiles(files, examTemplate, m_stopRequested)) {
        CliFileReport report = cliReportFrom(progress);
        co_yield report;
    }
}

QCoro::Task<OmrSheetResult> EngineBridgeBackend::readImage(QString imagePath,
                                                           std::optional<QList<PaperCorner>> corners,
                                                           ExamTemplate examTemplate, QString studentNumber) {
    QString reason;
    try {
        co_return co_await m_single.readSheet(std::move(corners), imagePath, studentNumber, examTemplate);
    } catch (const OmrFailure& failure) {
        // SingleImageScanException and the on-device reader's failures: sentences meant for the user.
        reason = failure.message();
    } catch (const OmrJsonTypeError& malformed) {
        reason = QStringLiteral("Beklenmeyen hata: ") + QString::fromUtf8(malformed.what());
    }
    throw CliScanError(reason);
}
