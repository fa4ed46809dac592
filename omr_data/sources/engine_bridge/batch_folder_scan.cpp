// The folder scan itself: planning the items, running them in batches and reporting in file order.
#include "omr_data/sources/engine_bridge/batch_file_reading.h"
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "omr_data/sources/engine_bridge/vision_engine_call.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

QCoro::AsyncGenerator<BatchScanFileProgress>
BatchFolderScannerSource::scanFolder(QString folder, ExamTemplate examTemplate,
                                     std::function<bool()> stopBeforeNext) const {
    QCORO_FOREACH(BatchScanFileProgress & report, scanFiles(discoverFiles(folder), examTemplate, stopBeforeNext)) {
        co_yield report;
    }
}

QCoro::AsyncGenerator<BatchScanFileProgress>
BatchFolderScannerSource::scanFiles(QStringList files, ExamTemplate examTemplate,
                                    std::function<bool()> stopBeforeNextBatch) const {
    if (files.isEmpty()) {
        co_return;
    }
    QCoro::Task<ScanPlan> planning = _planScan(files);
    const ScanPlan plan = co_await planning;
    const std::optional<VisionEngineCommand>& command = plan.command;
    const QString& outDir = plan.outDir;
    const QList<ScanItem>& items = plan.items;
    const std::optional<QString>& cacheProblem = plan.cacheProblem;
    const int size = batchSize(command.has_value());
    const int total = static_cast<int>(items.size());

    int reported = 0;
    for (qsizetype start = 0; start < items.size(); start += size) {
        if (stopBeforeNextBatch && stopBeforeNextBatch()) {
            co_return;
        }
        const qsizetype end = std::min<qsizetype>(start + size, items.size());
        // Tasks start eagerly: all of the batch runs at once, then the reports go out in file order.
        std::vector<QCoro::Task<BatchScanFileProgress>> batch;
        batch.reserve(static_cast<std::size_t>(end - start));
        QList<BatchScanFileProgress> reports;
        if (cacheProblem) {
            for (qsizetype i = start; i < end; ++i) {
                reports.append(cacheFailureReport(items[i], *cacheProblem));
            }
        }
        for (qsizetype i = start; i < end && !cacheProblem; ++i) {
            batch.push_back(_processSingleFile(items[i], examTemplate, command, outDir));
        }
        for (auto& task : batch) {
            reports.append(co_await task);
        }
        for (BatchScanFileProgress& report : reports) {
            report.index = ++reported;
            report.total = total;
            // A listener that stops iterating destroys this generator here: the rest is dropped.
            co_yield report;
        }
    }
}

QCoro::Task<BatchFolderScannerSource::ScanPlan> BatchFolderScannerSource::_planScan(QStringList files) const {
    ScanPlan plan;
    plan.command = m_resolver.resolve();
    plan.outDir = visionCacheDir();
    // Making the cache folder safe and counting PDF pages (which opens every PDF) are file work and
    // stay off the UI thread. Without a private cache folder nothing is read: the images would be
    // open to other users.
    using Planned = std::pair<std::optional<QString>, QList<ScanItem>>;
    const QString outDir = plan.outDir;
    QFuture<Planned> planning = QtConcurrent::run(
        [files, outDir] { return Planned{preparePrivateCacheDir(outDir), _planItems(files)}; });
    co_await qCoro(planning).waitForFinished();
    std::tie(plan.cacheProblem, plan.items) = planning.result();
    co_return plan;
}

OmrSheetResult BatchFolderScannerSource::_engineResult(const ScanItem& item, const QString& imagePath,
                                                      const nlohmann::ordered_json& object,
                                                      const ExamTemplate& examTemplate) {
    const ParsedVisionResult parsed = _parseVisionResult(object, examTemplate);
    OmrSheetResult result = sheetFromVisionReading(parsed.reading, parsed.outcome, examTemplate);
    result.id = batchResultId(item.path, item.position);
    result.imagePath = imagePath;
    // An unread number stays empty, so the sheet counts as missing it.
    result.studentNumber = parsed.reading.studentNumber.value_or(QString());
    result.studentName = parsed.reading.studentName.value_or(batchStudentLabel(item));
    result.booklet = parsed.reading.booklet.value_or(QStringLiteral("-"));
    return result;
}

QCoro::Task<BatchScanFileProgress>
BatchFolderScannerSource::_processSingleFile(ScanItem item, ExamTemplate examTemplate,
                                             std::optional<VisionEngineCommand> command,
                                             QString outDir) const {
    // Worker lambdas are bound to a named future before any co_await: GCC 12 mishandles
    // non-trivial temporaries inside a co_await expression (their destructors run twice).
    QFuture<PreparedScanItem> preparing =
        QtConcurrent::run([item, outDir] { return prepareScanItem(item, outDir); });
    const PreparedScanItem prepared = co_await preparing;
    BatchScanFileProgress progress = batchProgressOf(item, prepared.bytes);
    if (prepared.failure) {
        progress.failure = prepared.failure;
        co_return progress;
    }

    if (command) {
        // Once the engine ran on a file, the on-device reader never stands in for it: the engine's
        // answer (a reading, no answer form in the image, its crash) is about this sheet, and the
        // reader's fixed grid would give answers unrelated to it, counted as read. An engine that
        // could not be started at all said nothing about the sheet: it is read as without an engine.
        bool engineRan = true;
        try {
            const QList<double> noCorners;
            QCoro::Task<VisionEngineOutcome> engine =
                _callVisionCli(*command, outDir, prepared.imagePath, examTemplate, noCorners);
            const VisionEngineOutcome outcome = co_await engine;
            engineRan = outcome.kind != VisionEngineOutcome::Kind::startFailed;
            if (outcome.kind == VisionEngineOutcome::Kind::ok) {
                progress.result = _engineResult(item, prepared.imagePath, outcome.object, examTemplate);
            } else if (engineRan) {
                progress.failure = std::make_shared<EngineReadFailure>(visionFailureMessage(outcome, *command));
            }
        } catch (const std::exception& error) {
            // Malformed engine output: the engine's trouble on this file, reported; the scan goes on.
            progress.failure = std::make_shared<EngineReadFailure>(QString::fromUtf8(error.what()));
        }
        if (engineRan) {
            releasePageImageOfFailure(item, prepared, outDir, progress);
            co_return progress;
        }
    }

    const QString imagePath = prepared.imagePath;
    QFuture<OnDeviceReading> onDevice = QtConcurrent::run(
        [outDir, imagePath, examTemplate] { return readScanItemOnDevice(outDir, imagePath, examTemplate); });
    OnDeviceReading reading = co_await onDevice;
    if (reading.failure) {
        progress.failure = reading.failure;
        releasePageImageOfFailure(item, prepared, outDir, progress);
        co_return progress;
    }
    OmrSheetResult result = std::move(*reading.result);
    result.id = batchResultId(item.path, item.position);
    result.studentName = batchStudentLabel(item);
    progress.result = std::move(result);
    co_return progress;
}
