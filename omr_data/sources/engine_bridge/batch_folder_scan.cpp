// The folder scan itself: planning the items, running them in batches and reporting in file order.
#include "omr_data/sources/engine_bridge/batch_file_reading.h"
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "omr_data/sources/engine_bridge/vision_engine_call.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <vector>

namespace {

BatchScanFileProgress progressOf(const BatchFolderScannerSource::ScanItem& item, qint64 bytes) {
    BatchScanFileProgress progress;
    progress.path = item.path;
    progress.fileName =
        item.pdfPage ? item.fileName + QStringLiteral(" (sayfa %1)").arg(*item.pdfPage + 1) : item.fileName;
    progress.bytes = bytes;
    progress.pdfPage = item.pdfPage;
    return progress;
}

} // namespace

QCoro::AsyncGenerator<BatchScanFileProgress>
BatchFolderScannerSource::scanFolder(QString folder, ExamTemplate examTemplate) const {
    QCORO_FOREACH(BatchScanFileProgress & report, scanFiles(discoverFiles(folder), examTemplate)) {
        co_yield report;
    }
}

QCoro::AsyncGenerator<BatchScanFileProgress>
BatchFolderScannerSource::scanFiles(QStringList files, ExamTemplate examTemplate) const {
    if (files.isEmpty()) {
        co_return;
    }
    QCoro::Task<ScanPlan> planning = _planScan(files);
    const ScanPlan plan = co_await planning;
    const std::optional<VisionEngineCommand>& command = plan.command;
    const QString& outDir = plan.outDir;
    const QList<ScanItem>& items = plan.items;
    const int size = batchSize(command.has_value());
    const int total = static_cast<int>(items.size());

    int reported = 0;
    for (qsizetype start = 0; start < items.size(); start += size) {
        const qsizetype end = std::min<qsizetype>(start + size, items.size());
        // Tasks start eagerly: all of the batch runs at once, then the reports go out in file order.
        std::vector<QCoro::Task<BatchScanFileProgress>> batch;
        batch.reserve(static_cast<std::size_t>(end - start));
        for (qsizetype i = start; i < end; ++i) {
            batch.push_back(_processSingleFile(items[i], examTemplate, command, outDir));
        }
        QList<BatchScanFileProgress> reports;
        for (auto& task : batch) {
            reports.append(co_await task);
        }
        for (BatchScanFileProgress& report : reports) {
            report.index = ++reported;
            report.total = total;
            report.pdfPageCount = report.pdfPage ? plan.pagesOf.value(report.path) : 0;
            // A listener that stops iterating destroys this generator here: the rest is dropped.
            co_yield report;
        }
    }
}

QCoro::Task<BatchFolderScannerSource::ScanPlan> BatchFolderScannerSource::_planScan(QStringList files) const {
    ScanPlan plan;
    plan.command = m_resolver.resolve();
    plan.outDir = visionCacheDir();
    // Counting PDF pages opens every PDF; that is file work and stays off the UI thread.
    QFuture<QList<ScanItem>> planning = QtConcurrent::run([files] { return _planItems(files); });
    co_await qCoro(planning).waitForFinished();
    plan.items = planning.result();
    for (const ScanItem& item : plan.items) {
        if (item.pdfPage) {
            ++plan.pagesOf[item.path];
        }
    }
    co_return plan;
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
    BatchScanFileProgress progress = progressOf(item, prepared.bytes);
    if (prepared.failure) {
        progress.failure = prepared.failure;
        co_return progress;
    }

    if (command) {
        try {
            const QList<double> noCorners;
            QCoro::Task<std::optional<nlohmann::ordered_json>> engine =
                _runVisionCli(*command, outDir, prepared.imagePath, examTemplate, noCorners);
            const auto object = co_await engine;
            if (object) {
                const ParsedVisionResult parsed = _parseVisionResult(*object, examTemplate);
                OmrSheetResult result = sheetFromVisionReading(parsed.reading, parsed.outcome, examTemplate);
                result.id = batchResultId(item.path, item.position);
                result.imagePath = prepared.imagePath;
                // An unread number stays empty, so the sheet counts as missing it.
                result.studentNumber = parsed.reading.studentNumber.value_or(QString());
                result.studentName = parsed.reading.studentName.value_or(batchStudentLabel(item));
                result.booklet = parsed.reading.booklet.value_or(QStringLiteral("-"));
                progress.result = std::move(result);
                co_return progress;
            }
        } catch (...) {
            // Engine trouble on one file never stops the scan: the on-device reader reads it instead.
        }
    }

    const QString imagePath = prepared.imagePath;
    QFuture<OnDeviceReading> onDevice = QtConcurrent::run(
        [outDir, imagePath, examTemplate] { return readScanItemOnDevice(outDir, imagePath, examTemplate); });
    OnDeviceReading reading = co_await onDevice;
    if (reading.failure) {
        progress.failure = reading.failure;
        co_return progress;
    }
    OmrSheetResult result = std::move(*reading.result);
    result.id = batchResultId(item.path, item.position);
    result.studentName = batchStudentLabel(item);
    progress.result = std::move(result);
    co_return progress;
}
