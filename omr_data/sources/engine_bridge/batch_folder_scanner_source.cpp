/*
 * Turns a folder or a file list into an ordered list of page-sized work items, and handles the
 * engine calls that read them. discoverFiles supplies sorted paths, _planItems opens PDFs and
 * TIFFs to split them into pages, and batchSize tells the scan loops how many items may run at
 * once. Batch reads and corner rescans share _callVisionCli for the call and _parseVisionResult
 * for the scoring, so both are scored by the same rules. A rescan first makes sure of an engine,
 * the image and a private cache folder, and builds a changed result only from an ok answer.
 */
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"

#include "imageio/image_io.h"
#include "omr_data/sources/engine_bridge/pdf_pages.h"
#include "omr_data/sources/engine_bridge/vision_engine_call.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace {

// The path must already be lower-cased: the comparison is case-sensitive and the listed extensions
// are in lower case. They include the dot, so a file called "mypdf" does not match.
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

// The length test comes first because the loop indexes without checking: four signature bytes at
// offset 8 need at least 12 bytes.
bool startsWith(const QByteArray& bytes, qsizetype offset, std::initializer_list<unsigned char> signature) {
    if (bytes.size() < offset + static_cast<qsizetype>(signature.size())) {
        return false;
    }
    qsizetype i = offset;
    for (unsigned char expected : signature) {
        // QByteArray holds plain char, which may be signed; without the cast a byte 0xFF would
        // compare as -1 and never equal 255.
        if (static_cast<unsigned char>(bytes[i++]) != expected) {
            return false;
        }
    }
    return true;
}

} // namespace

// engineJobs is raised to at least 1 because batchSize returns it unchanged: with 0, scanFiles
// would step by nothing and loop forever, and streamFiles would start no worker to fulfil its
// reports.
BatchFolderScannerSource::BatchFolderScannerSource(VisionEngineResolver resolver,
                                                   std::optional<int> processorCount, int engineJobs)
    : m_resolver(std::move(resolver)), m_processorCount(processorCount),
      m_engineJobs(std::max(1, engineJobs)) {}

QStringList BatchFolderScannerSource::discoverFiles(const QString& folder) {
    QDir dir(folder);
    // An empty name needs its own test, since QDir takes an empty path as the current directory,
    // which exists and would be listed instead.
    if (folder.isEmpty() || !dir.exists()) {
        return {};
    }
    QStringList files;
    // Hidden and system entries are listed too; the loop below then keeps just regular files that
    // are not links and have a known extension.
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
    // The last alternative checks two groups, at offsets 0 and 8, and leaves bytes 4 to 7
    // unchecked.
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
        return m_engineJobs;
    }
    // The clamp also applies to a count given to the constructor: 1 becomes 2, 6 stays 6 and 16
    // becomes 8.
    return std::clamp(m_processorCount.value_or(QThread::idealThreadCount()), 2, 8);
}

// Positions run on across files, because each item takes the list's size at the moment it is
// appended: an image, a three-page PDF and another image get 0, then 1 to 3, then 4. Whole PDFs
// and TIFFs are read into memory here, so _planScan runs this on a worker thread.
QList<BatchFolderScannerSource::ScanItem> BatchFolderScannerSource::_planItems(const QStringList& files) {
    QList<ScanItem> items;
    for (const QString& path : files) {
        const QString fileName = QFileInfo(path).fileName();
        int pages = 0;
        const QString lower = path.toLower();
        if (lower.endsWith(QStringLiteral(".pdf"))) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                // A PDF whose pages cannot be counted gives 0, the same value as a plain image,
                // and so still gets one item and one report.
                pages = pdfPageCount(file.readAll()).value_or(0);
            }
        } else if (lower.endsWith(QStringLiteral(".tif")) || lower.endsWith(QStringLiteral(".tiff"))) {
            // A scanner's multi-page TIFF holds one sheet a page; a single page stays a plain image.
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                // The span only points into bytes, which must stay alive and unchanged during the
                // call.
                const int count = imageio::pageCount(std::span(
                    reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
                // One page is turned into 0 so that the item carries no page number; a one-page
                // PDF differs, keeping its count of 1 and getting page 0.
                pages = count > 1 ? count : 0;
            }
        }
        if (pages == 0) {
            // An image, or a PDF that cannot be read or opened: one report, made by _processSingleFile.
            items.append(ScanItem{path, fileName, static_cast<int>(items.size()), std::nullopt});
            continue;
        }
        for (int page = 0; page < pages; ++page) {
            items.append(ScanItem{path, fileName, static_cast<int>(items.size()), page, pages});
        }
    }
    return items;
}

QCoro::Task<VisionEngineOutcome>
BatchFolderScannerSource::_callVisionCli(VisionEngineCommand command, QString outDir, QString imagePath,
                                         ExamTemplate examTemplate, QList<double> corners) const {
    VisionEngineRequest request;
    // The corner list alone selects the kind of call, so an empty list passed by a rescan would
    // run as an ordinary batch read.
    request.kind = corners.isEmpty() ? VisionCallKind::batchRead : VisionCallKind::rescanWithCorners;
    request.imagePath = imagePath;
    request.outDir = outDir;
    request.questionCount = examTemplate.questionCount;
    request.layoutPath = examTemplate.layoutPath;
    request.choiceCount = examTemplate.choiceCount;
    request.flatCorners = corners;
    const QString workingDir = m_resolver.workingDir();
    QCoro::Task<VisionEngineOutcome> call = callVisionEngine(command, request, workingDir);
    co_return co_await call;
}

BatchFolderScannerSource::ParsedVisionResult
BatchFolderScannerSource::_parseVisionResult(const nlohmann::ordered_json& object,
                                             const ExamTemplate& examTemplate) {
    ParsedVisionResult parsed;
    parsed.reading =
        parseVisionReading(object, VisionReadRules{.wholeChoicesOnly = true, .defaultProcessingMs = 100});
    // Scoring uses the choices just parsed, so it has to follow the assignment of parsed.reading.
    parsed.outcome =
        StandardExamScoringPolicy::shared().evaluate(parsed.reading.detectedChoices, examTemplate);
    return parsed;
}

QCoro::Task<std::optional<OmrSheetResult>>
BatchFolderScannerSource::rescanWithCorners(QList<double> corners, OmrSheetResult result,
                                            ExamTemplate examTemplate) const {
    QCoro::Task<RescanOutcome> reporting = rescanReporting(std::move(corners), std::move(result),
                                                           std::move(examTemplate));
    // The failure sentence is dropped here; a caller that wants to show it uses rescanReporting.
    co_return (co_await reporting).result;
}

QCoro::Task<BatchFolderScannerSource::RescanOutcome>
BatchFolderScannerSource::rescanReporting(QList<double> corners, OmrSheetResult result,
                                          ExamTemplate examTemplate) const {
    const std::optional<VisionEngineCommand> command = m_resolver.resolve();
    if (!command || !QFileInfo::exists(result.imagePath)) {
        co_return RescanOutcome{};
    }
    const QString outDir = visionCacheDir();
    // The returned value is a problem, so having one means failure; the rescan then ends without
    // starting the engine.
    if (preparePrivateCacheDir(outDir)) {
        co_return RescanOutcome{};
    }
    QCoro::Task<VisionEngineOutcome> call = _callVisionCli(*command, outDir, result.imagePath, examTemplate, corners);
    const VisionEngineOutcome outcome = co_await call;
    // end() stands for "no message" both when the answer is not an object and when the key is
    // missing, so one comparison below covers both.
    const auto message = outcome.object.is_object() ? outcome.object.find("message") : outcome.object.end();
    // The order of these tests matters: the iterator may be dereferenced only once it differs from
    // end(), and get<std::string>() throws on a value that is not a string.
    const bool explained = outcome.kind == VisionEngineOutcome::Kind::statusNotOk &&
                           message != outcome.object.end() && message->is_string() &&
                           !message->get<std::string>().empty();
    if (explained) {
        // The engine looked at the page and says why it read nothing: the user learns more from that
        // than from a bare failure (new corners may not help on a page that holds no answer form).
        co_return RescanOutcome{std::nullopt, visionFailureMessage(outcome, *command)};
    }
    if (outcome.kind != VisionEngineOutcome::Kind::ok) {
        co_return RescanOutcome{};
    }
    // Nothing here catches a parse error, so it reaches whoever awaits the rescan, whereas
    // _processSingleFile turns the same error into a failed report.
    const ParsedVisionResult parsed = _parseVisionResult(outcome.object, examTemplate);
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
    co_return RescanOutcome{changed, {}};
}
