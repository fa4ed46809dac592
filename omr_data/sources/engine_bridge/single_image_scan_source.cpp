/*
 * Takes one picked image through either reader and hands back a detection or a scored sheet. Both
 * public coroutines ask the resolver first; without a command they pass everything to the
 * on-device reader. With one, they fill a request, await engineObject for the engine's JSON
 * object, and parse it. A read goes on to score the parsed choices against the exam template and
 * to build the result from reading and score. Whichever reader is used, cacheDir() must have
 * accepted the folder before the reader is given it.
 */
#include "omr_data/sources/engine_bridge/single_image_scan_source.h"

#include "omr_data/sources/engine_bridge/vision_engine_call.h"
#include "omr_data/sources/engine_bridge/vision_output.h"
#include "omr_data/sources/mobile_omr/mobile_omr_processor.h"
#include "omr_domain/failures/single_image_scan_exception.h"
#include "omr_domain/policies/scoring_policy.h"

#include <QFileInfo>
#include <chrono>

namespace {

// Runs the engine and gives its "ok" object; every failure of the call becomes the user's sentence.
QCoro::Task<nlohmann::ordered_json> engineObject(VisionEngineCommand command, VisionEngineRequest request,
                                                 QString workingDir) {
    // Checked before a process is started, so a missing path or a folder gets its own sentence
    // instead of an engine error.
    if (!QFileInfo(request.imagePath).isFile()) {
        throw SingleImageScanException(QStringLiteral("Dosya bulunamadı: ") + request.imagePath);
    }
    QCoro::Task<VisionEngineOutcome> call = callVisionEngine(command, request, workingDir);
    const VisionEngineOutcome outcome = co_await call;
    // Only an outcome of kind ok gets past this point. A malformed answer never arrives here as an
    // outcome: judging it throws OmrJsonTypeError, which passes through the co_await unchanged.
    if (outcome.kind != VisionEngineOutcome::Kind::ok) {
        throw SingleImageScanException(visionFailureMessage(outcome, command));
    }
    co_return outcome.object;
}

// An empty list makes visionEngineArguments leave out --corners. Three or five corners therefore
// have the same effect as none.
QList<PaperCorner> fourOrNone(const std::optional<QList<PaperCorner>>& corners) {
    return corners && corners->size() == 4 ? *corners : QList<PaperCorner>();
}

} // namespace

SingleImageScanSource::SingleImageScanSource(VisionEngineResolver resolver)
    : m_resolver(std::move(resolver)) {}

QString SingleImageScanSource::cacheDir() {
    const QString dir = visionCacheDir();
    // The folder is checked again on each call, because its owner, type or mode may have changed
    // since the last one.
    if (const std::optional<QString> problem = preparePrivateCacheDir(dir)) {
        throw SingleImageScanException(*problem);
    }
    return dir;
}

QCoro::Task<PaperDetection>
SingleImageScanSource::detectPaper(QString imagePath, std::optional<QList<PaperCorner>> corners) const {
    const std::optional<VisionEngineCommand> command = m_resolver.resolve();
    if (!command) {
        const QString outDir = cacheDir();
        QCoro::Task<PaperDetection> onDevice = MobileOmrProcessor::detectPaper(outDir, corners, imagePath);
        co_return co_await onDevice;
    }
    VisionEngineRequest request;
    request.kind = VisionCallKind::singleDetect;
    request.imagePath = imagePath;
    request.outDir = cacheDir();
    request.corners = fourOrNone(corners);
    const QString workingDir = m_resolver.workingDir();
    QCoro::Task<nlohmann::ordered_json> engine = engineObject(*command, request, workingDir);
    const nlohmann::ordered_json object = co_await engine;
    co_return parseVisionDetection(object);
}

QCoro::Task<OmrSheetResult> SingleImageScanSource::readSheet(std::optional<QList<PaperCorner>> corners,
                                                             QString imagePath, QString studentNumber,
                                                             ExamTemplate examTemplate) const {
    const std::optional<VisionEngineCommand> command = m_resolver.resolve();
    if (!command) {
        const QString outDir = cacheDir();
        QCoro::Task<OmrSheetResult> onDevice =
            MobileOmrProcessor::readSheet(outDir, corners, imagePath, studentNumber, examTemplate);
        co_return co_await onDevice;
    }
    VisionEngineRequest request;
    request.kind = VisionCallKind::singleRead;
    request.imagePath = imagePath;
    request.outDir = cacheDir();
    request.questionCount = examTemplate.questionCount;
    request.layoutPath = examTemplate.layoutPath;
    request.choiceCount = examTemplate.choiceCount;
    request.corners = fourOrNone(corners);
    const QString workingDir = m_resolver.workingDir();
    QCoro::Task<nlohmann::ordered_json> engine = engineObject(*command, request, workingDir);
    const nlohmann::ordered_json object = co_await engine;

    const VisionReading r =
        parseVisionReading(object, VisionReadRules{.wholeChoicesOnly = false, .defaultProcessingMs = 0});
    const ScoringOutcome outcome =
        StandardExamScoringPolicy::shared().evaluate(r.detectedChoices, examTemplate);
    const QString baseName = visionBaseName(imagePath);
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();

    // The base sheet comes first; the assignments below then set the fields that depend on this
    // call.
    OmrSheetResult result = sheetFromVisionReading(r, outcome, examTemplate);
    // The microsecond clock keeps two reads of the same image apart: the id looks like
    // "single_1700000000000000_" followed by the base name.
    result.id = QStringLiteral("single_") + QString::number(micros) + u'_' + baseName;
    result.imagePath = imagePath;
    // value_or steps in only for a missing value, so a number the engine did read wins over the
    // one passed in.
    result.studentNumber = r.studentNumber.value_or(studentNumber);
    result.studentName = r.studentName.value_or(baseName);
    result.booklet = r.booklet.value_or(QStringLiteral("-"));
    co_return result;
}
