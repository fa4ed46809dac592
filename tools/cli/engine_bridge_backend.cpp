#include "tools/cli/engine_bridge_backend.h"

#include "omr_data/sources/engine_bridge/vision_cache.h"
#include "omr_domain/entities/omr_json.h"
#include "omr_domain/failures/omr_failure.h"

CliFileReport cliReportFrom(const BatchScanFileProgress& progress) {
    CliFileReport report{.path = progress.path,
                         .fileName = progress.fileName,
                         .index = progress.index,
                         .total = progress.total,
                         .result = progress.result};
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
    QCORO_FOREACH(const BatchScanFileProgress& progress, m_batch.scanFolder(folder, examTemplate, m_stopRequested)) {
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
