#pragma once
// Reading the engine's result object into the domain's values.
//
// Absent keys (and keys holding null) take their defaults; a present key of another type throws
// OmrJsonTypeError, which the single-image screen shows as an unexpected error and the batch scanner
// treats as a failed engine call. The two callers differ in a few rules (ReadRules).

#include "omr_domain/entities/omr_entities.h"
#include "omr_domain/policies/scoring_policy.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The default engine note of an engine reading.
inline const QString kVisionEngineNote = QStringLiteral("OpenCV Multi-Grid Homography + Bubble CV");

// The detection answer ("--detect-only"). "sourcePreviewPath" and "flatImagePath" are required.
PaperDetection parseVisionDetection(const nlohmann::ordered_json& object);

struct VisionReadRules {
    // The single-image source drops fractions of choices; the batch scanner refuses them.
    bool wholeChoicesOnly = false;
    // "processingMs" when absent: 0 for a single read, 100 in batch.
    int defaultProcessingMs = 0;
};

// Everything a read answer carries, before the caller adds identity defaults and scores.
struct VisionReading {
    QList<OmrSectionResult> sections;
    ChoiceList detectedChoices;
    int processingMs = 0;
    // Trimmed; empty texts count as absent.
    std::optional<QString> studentNumber;
    std::optional<QString> studentName;
    std::optional<QString> booklet;
    std::optional<QString> tcKimlikNo;
    std::optional<QString> qrCode;
    QList<OmrDetectedField> detectedFields;
    QList<SuspectStrip> suspectStrips;
    std::optional<QString> flatImagePath;
    std::optional<QString> overlayImagePath;
    std::optional<QString> cornersSource;
    // Every number of "paperCorners" in order when it holds exactly four elements.
    std::optional<QList<double>> paperCorners;
    QString engineNote;
};

VisionReading parseVisionReading(const nlohmann::ordered_json& object, const VisionReadRules& rules);

// A sheet result from a read answer and its scoring: everything the reading gives, the template's key
// and choice count, synced false. The caller sets id and imagePath and the identity defaults
// (studentNumber, studentName and booklet are the read values here, empty when unread).
OmrSheetResult sheetFromVisionReading(const VisionReading& reading, const ScoringOutcome& outcome,
                                      const ExamTemplate& examTemplate);

// The last piece of a path split at "\" or "/", cut at its last "." when that dot stands after the
// first character (a.b.jpg gives a.b; ".hidden" stays whole).
QString visionBaseName(const QString& path);
