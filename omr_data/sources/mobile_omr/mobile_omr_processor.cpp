// The reader's entries: the asynchronous calls that run the pixel work in a background worker, the
// synchronous entry for callers that already are one, and the assembly of the scored result.

#include "omr_data/sources/mobile_omr/mobile_omr_processor.h"

#include "omr_data/sources/mobile_omr/mobile_omr_files.h"
#include "omr_domain/policies/scoring_policy.h"

#include <QCoro/QCoroFuture>
#include <QException>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Awaits a background worker's future. QtConcurrent wraps every exception that is not a QException
// in QUnhandledException; unwrapping it here lets the caller catch the original type
// (SingleImageScanException with its sentence, the file-system errors) exactly as it was thrown.
template <typename T>
QCoro::Task<T> awaitWorker(QFuture<T> future) {
    try {
        co_return co_await future;
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception()) {
            std::rethrow_exception(wrapped.exception());
        }
        throw;
    }
}

// The image file's name without its extension; a name whose only dot is its first character
// (".hidden") stays whole.
QString baseNameOf(const QString& imagePath) {
    const qsizetype slash =
        std::max(imagePath.lastIndexOf(QLatin1Char('/')), imagePath.lastIndexOf(QLatin1Char('\\')));
    const QString name = imagePath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Darkness 0 .. 1 of each bubble, the scale the review screen's level preview draws.
QList<double> darknessLevels(const QList<double>& luminance) {
    QList<double> levels;
    levels.reserve(luminance.size());
    for (double value : luminance) {
        levels.append((255.0 - value) / 255.0);
    }
    return levels;
}

} // namespace

CornerPairs MobileOmrProcessor::_cornerPairsOf(const std::optional<QList<PaperCorner>>& corners) {
    CornerPairs pairs;
    if (corners) {
        for (const PaperCorner& corner : *corners) {
            pairs.append({corner.x, corner.y});
        }
    }
    return pairs;
}

QCoro::Task<PaperDetection> MobileOmrProcessor::detectPaper(QString cacheDir,
                                                            std::optional<QList<PaperCorner>> corners,
                                                            QString imagePath) {
    const CornerPairs pairs = _cornerPairsOf(corners);
    // The worker lambda goes to QtConcurrent::run, never into a coroutine: GCC 12 destroys the
    // captures of a lambda passed by value as a coroutine argument twice (a double free).
    QFuture<MobileDetectionRecord> future = QtConcurrent::run(
        [cacheDir, imagePath, pairs] { return _detectPaperSync(cacheDir, imagePath, pairs); });
    QCoro::Task<MobileDetectionRecord> worker = awaitWorker(std::move(future));
    const MobileDetectionRecord record = co_await std::move(worker);
    PaperDetection detection;
    detection.sourcePreviewPath = record.sourcePreviewPath;
    detection.flatImagePath = record.flatImagePath;
    for (const CornerPair& pair : record.corners) {
        detection.corners.append(PaperCorner{.x = pair[0], .y = pair[1]});
    }
    detection.cornersSource = record.cornersSource;
    detection.previewWidth = record.previewWidth;
    detection.previewHeight = record.previewHeight;
    co_return detection;
}

QCoro::Task<OmrSheetResult> MobileOmrProcessor::readSheet(QString cacheDir,
                                                          std::optional<QList<PaperCorner>> corners,
                                                          QString imagePath, QString studentNumber,
                                                          ExamTemplate examTemplate) {
    const CornerPairs pairs = _cornerPairsOf(corners);
    const int questionCount = examTemplate.questionCount;
    const int choiceCount = examTemplate.choiceCount;
    // The lambda stays out of the coroutine call: see detectPaper.
    QFuture<MobileReadingRecord> future =
        QtConcurrent::run([cacheDir, imagePath, pairs, questionCount, choiceCount] {
            return _readSheetSync(cacheDir, imagePath, pairs, questionCount, choiceCount);
        });
    QCoro::Task<MobileReadingRecord> worker = awaitWorker(std::move(future));
    const MobileReadingRecord record = co_await std::move(worker);
    // Scoring and assembly run back on the caller's event loop.
    co_return _assembleResult(record, imagePath, studentNumber, examTemplate);
}

OmrSheetResult MobileOmrProcessor::readSheetSync(const QString& cacheDir,
                                                 const std::optional<QList<PaperCorner>>& corners,
                                                 const QString& imagePath, const QString& studentNumber,
                                                 const ExamTemplate& examTemplate) {
    const MobileReadingRecord record = _readSheetSync(cacheDir, imagePath, _cornerPairsOf(corners),
                                                      examTemplate.questionCount, examTemplate.choiceCount);
    return _assembleResult(record, imagePath, studentNumber, examTemplate);
}

OmrSheetResult MobileOmrProcessor::_assembleResult(const MobileReadingRecord& record,
                                                   const QString& imagePath, const QString& studentNumber,
                                                   const ExamTemplate& examTemplate) {
    const ScoringOutcome score =
        StandardExamScoringPolicy::shared().evaluate(record.detectedChoices, examTemplate);

    QList<double> paperCorners;
    for (const CornerPair& pair : record.corners) {
        paperCorners << pair[0] << pair[1];
    }

    QList<SuspectStrip> strips;
    for (int question : record.suspectIndices) {
        SuspectStrip strip;
        strip.questionIndex = question;
        strip.kind = SuspectKind::ambiguous;
        if (const Choice chosen = record.detectedChoices.value(question)) {
            strip.choices = {*chosen};
        }
        // The sampled bubbles as mark levels, so the review panel shows what the reader saw.
        strip.levels = darknessLevels(record.bubbleLuminance.value(question));
        strips.append(strip);
    }

    OmrSectionResult section;
    section.sectionIndex = 0;
    section.name = examTemplate.templateTitle;
    section.questionCount = examTemplate.questionCount;
    section.choiceCount = examTemplate.choiceCount;
    section.detectedChoices = record.detectedChoices;

    OmrSheetResult result;
    result.id = QStringLiteral("cam_") + QString::number(mobile_omr::uniqueMicrosStamp()) + QLatin1Char('_') +
                baseNameOf(imagePath);
    result.studentNumber = studentNumber;
    result.studentName = QStringLiteral("Kamera Tarama");
    result.booklet = QStringLiteral("A");
    result.correctCount = score.correct;
    result.wrongCount = score.wrong;
    result.blankCount = score.blank;
    result.netScore = score.net;
    result.processingMs = record.processingMs;
    result.suspectStrips = strips;
    result.synced = false;
    result.imagePath = imagePath;
    result.flatImagePath = record.flatImagePath;
    result.overlayImagePath = record.overlayImagePath;
    result.sections = {section};
    result.detectedChoices = record.detectedChoices;
    result.answerKey = examTemplate.answerKey;
    result.choiceCount = examTemplate.choiceCount;
    result.engineNote = QStringLiteral("Velumo Mobil Kamera OMR Motoru");
    result.paperCorners = paperCorners;
    result.cornersSource = record.cornersSource;
    return result;
}
