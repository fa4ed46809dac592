#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"

#include "omr_data/sources/engine_bridge/batch_file_reading.h"
#include "omr_data/sources/engine_bridge/pdf_pages.h"
#include "omr_data/sources/engine_bridge/vision_engine_call.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <vector>

namespace {

bool hasExtension(const QString& lowerPath, const QStringList& extensions) {
    return std::any_of(extensions.cbegin(), extensions.cend(),
                       [&](const QString& extension) { return lowerPath.endsWith(extension); });
}

const QStringList& discoveryExtensions() {
    static const QStringList extensions = {
        QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".webp"),
        QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".pdf")};
    return extensions;
}

bool startsWith(const QByteArray& bytes, qsizetype offset, std::initializer_list<unsigned char> signature) {
    if (bytes.size() < offset + static_cast<qsizetype>(signature.size())) {
        return false;
    }
    qsizetype i = offset;
    for (unsigned char expected : signature) {
        if (static_cast<unsigned char>(bytes[i++]) != expected) {
            return false;
        }
    }
    return true;
}

BatchScanFileProgress progressOf(const BatchFolderScannerSource::ScanItem& item, qint64 bytes) {
    BatchScanFileProgress progress;
    progress.path = item.path;
    progress.fileName =
        item.pdfPage ? item.fileName + QStringLiteral(" (sayfa %1)").arg(*item.pdfPage + 1) : item.fileName;
    progress.bytes = bytes;
    return progress;
}

} // namespace

BatchFolderScannerSource::BatchFolderScannerSource(VisionEngineResolver resolver,
                                                   std::optional<int> processorCount)
    : m_resolver(std::move(resolver)), m_processorCount(processorCount) {}

QStringList BatchFolderScannerSource::discoverFiles(const QString& folder) {
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        return {};
    }
    QStringList files;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        // Links are not followed: a link to a sheet elsewhere is not this folder's sheet.
        if (entry.isSymLink() || !entry.isFile()) {
            continue;
        }
        const QString path = QDir::toNativeSeparators(entry.absoluteFilePath());
        if (hasExtension(path.toLower(), discoveryExtensions())) {
            files.append(path);
        }
    }
    // Lower-cased full paths compared by code unit, so A.png sorts before b.JPG on every platform.
    std::stable_sort(files.begin(), files.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return files;
}

bool BatchFolderScannerSource::_hasValidHeader(const QByteArray& bytes) {
    if (bytes.size() < 4) {
        return false;
    }
    return startsWith(bytes, 0, {0xFF, 0xD8}) || startsWith(bytes, 0, {0x89, 0x50, 0x4E, 0x47}) ||
           startsWith(bytes, 0, {0x25, 0x50, 0x44, 0x46}) || startsWith(bytes, 0, {0x49, 0x49, 0x2A, 0x00}) ||
           startsWith(bytes, 0, {0x4D, 0x4D, 0x00, 0x2A}) ||
           (bytes.size() >= 12 && startsWith(bytes, 0, {0x52, 0x49, 0x46, 0x46}) &&
            startsWith(bytes, 8, {0x57, 0x45, 0x42, 0x50}));
}

QString BatchFolderScannerSource::_cleanStudentLabel(const QString& fileName) {
    return visionBaseName(fileName);
}

int BatchFolderScannerSource::batchSize(bool engineFound) const {
    if (engineFound) {
        return 4;
    }
    return std::clamp(m_processorCount.value_or(QThread::idealThreadCount()), 2, 8);
}

QList<BatchFolderScannerSource::ScanItem> BatchFolderScannerSource::_planItems(const QStringList& files) {
    QList<ScanItem> items;
    for (const QString& path : files) {
        const QString fileName = QFileInfo(path).fileName();
        int pages = 0;
        if (path.toLower().endsWith(QStringLiteral(".pdf"))) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                pages = pdfPageCount(file.readAll()).value_or(0);
            }
        }
        if (pages == 0) {
            // An image, or a PDF that cannot be read or opened: one report, made by _processSingleFile.
            items.append(ScanItem{path, fileName, static_cast<int>(items.size()), std::nullopt});
            continue;
        }
        for (int page = 0; page < pages; ++page) {
            items.append(ScanItem{path, fileName, static_cast<int>(items.size()), page});
        }
    }
    return items;
}

QCoro::AsyncGenerator<BatchScanFileProgress>
BatchFolderScannerSource::scanFolder(QString folder, ExamTemplate examTemplate) const {
    const QStringList files = discoverFiles(folder);
    if (files.isEmpty()) {
        co_return;
    }
    const std::optional<VisionEngineCommand> command = m_resolver.resolve();
    const QString outDir = visionCacheDir();
    const int size = batchSize(command.has_value());

    // Counting PDF pages opens every PDF; that is file work and stays off the UI thread.
    QFuture<QList<ScanItem>> planning = QtConcurrent::run([files] { return _planItems(files); });
    co_await qCoro(planning).waitForFinished();
    const QList<ScanItem> items = planning.result();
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
            // A listener that stops iterating destroys this generator here: the rest is dropped.
            co_yield report;
        }
    }
}

QCoro::Task<BatchScanFileProgress>
BatchFolderScannerSource::_processSingleFile(ScanItem item, ExamTemplate examTemplate,
                                             std::optional<VisionEngineCommand> command,
                                             QString outDir) const {
    const PreparedScanItem prepared =
        co_await QtConcurrent::run([item, outDir] { return prepareScanItem(item, outDir); });
    BatchScanFileProgress progress = progressOf(item, prepared.bytes);
    if (prepared.failure) {
        progress.failure = prepared.failure;
        co_return progress;
    }

    if (command) {
        try {
            const auto object =
                co_await _runVisionCli(*command, outDir, prepared.imagePath, examTemplate, {});
            if (object) {
                const ParsedVisionResult parsed = _parseVisionResult(*object, examTemplate);
                const VisionReading& r = parsed.reading;
                OmrSheetResult result;
                result.id = batchResultId(item.path, item.position);
                result.studentNumber = r.studentNumber.value_or(QString());
                result.studentName = r.studentName.value_or(batchStudentLabel(item));
                result.booklet = r.booklet.value_or(QStringLiteral("-"));
                result.correctCount = parsed.outcome.correct;
                result.wrongCount = parsed.outcome.wrong;
                result.blankCount = parsed.outcome.blank;
                result.netScore = parsed.outcome.net;
                result.processingMs = r.processingMs;
                result.suspectStrips = r.suspectStrips;
                result.synced = false;
                result.imagePath = prepared.imagePath;
                result.flatImagePath = r.flatImagePath;
                result.overlayImagePath = r.overlayImagePath;
                result.sections = r.sections;
                result.detectedChoices = r.detectedChoices;
                result.answerKey = examTemplate.answerKey;
                result.choiceCount = examTemplate.choiceCount;
                result.engineNote = r.engineNote;
                result.paperCorners = r.paperCorners;
                result.cornersSource = r.cornersSource;
                result.tcKimlikNo = r.tcKimlikNo;
                result.qrCode = r.qrCode;
                result.detectedFields = r.detectedFields;
                progress.result = std::move(result);
                co_return progress;
            }
        } catch (const std::exception&) {
            // Engine trouble on one file never stops the scan: the on-device reader reads it instead.
        }
    }

    const QString imagePath = prepared.imagePath;
    OnDeviceReading reading = co_await QtConcurrent::run(
        [outDir, imagePath, examTemplate] { return readScanItemOnDevice(outDir, imagePath, examTemplate); });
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

QCoro::Task<std::optional<nlohmann::ordered_json>>
BatchFolderScannerSource::_runVisionCli(VisionEngineCommand command, QString outDir, QString imagePath,
                                        ExamTemplate examTemplate, QList<double> corners) const {
    VisionEngineRequest request;
    request.kind = corners.isEmpty() ? VisionCallKind::batchRead : VisionCallKind::rescanWithCorners;
    request.imagePath = imagePath;
    request.outDir = outDir;
    request.questionCount = examTemplate.questionCount;
    request.choiceCount = examTemplate.choiceCount;
    request.flatCorners = corners;
    const VisionEngineOutcome outcome = co_await callVisionEngine(command, request, m_resolver.workingDir());
    if (outcome.kind != VisionEngineOutcome::Kind::ok) {
        co_return std::nullopt;
    }
    co_return outcome.object;
}

BatchFolderScannerSource::ParsedVisionResult
BatchFolderScannerSource::_parseVisionResult(const nlohmann::ordered_json& object,
                                             const ExamTemplate& examTemplate) {
    ParsedVisionResult parsed;
    parsed.reading =
        parseVisionReading(object, VisionReadRules{.wholeChoicesOnly = true, .defaultProcessingMs = 100});
    parsed.outcome =
        StandardExamScoringPolicy::shared().evaluate(parsed.reading.detectedChoices, examTemplate);
    return parsed;
}

QCoro::Task<std::optional<OmrSheetResult>>
BatchFolderScannerSource::rescanWithCorners(QList<double> corners, OmrSheetResult result,
                                            ExamTemplate examTemplate) const {
    const std::optional<VisionEngineCommand> command = m_resolver.resolve();
    if (!command || !QFileInfo::exists(result.imagePath)) {
        co_return std::nullopt;
    }
    const auto object =
        co_await _runVisionCli(*command, visionCacheDir(), result.imagePath, examTemplate, corners);
    if (!object) {
        co_return std::nullopt;
    }
    const ParsedVisionResult parsed = _parseVisionResult(*object, examTemplate);
    const VisionReading& r = parsed.reading;
    // copyWith keeps the stored value wherever the reading has none (identity the engine did not read).
    OmrSheetResult changed = result.copyWith({
        .studentNumber = r.studentNumber,
        .studentName = r.studentName,
        .booklet = r.booklet,
        .correctCount = parsed.outcome.correct,
        .wrongCount = parsed.outcome.wrong,
        .blankCount = parsed.outcome.blank,
        .netScore = parsed.outcome.net,
        .processingMs = r.processingMs,
        .suspectStrips = r.suspectStrips,
        .synced = false,
        .flatImagePath = r.flatImagePath,
        .overlayImagePath = r.overlayImagePath,
        .sections = r.sections,
        .detectedChoices = r.detectedChoices,
        .engineNote = r.engineNote,
        .paperCorners = r.paperCorners,
        .cornersSource = r.cornersSource,
        .tcKimlikNo = r.tcKimlikNo,
        .qrCode = r.qrCode,
        .detectedFields = r.detectedFields,
    });
    co_return changed;
}
