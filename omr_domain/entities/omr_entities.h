#pragma once
// The exam domain's value types: exam templates, sheet results with their sections, identity fields
// and suspect strips, and the paper-corner geometry exchanged between the scan sources and screens.
//
// Every type is an immutable value: fields are public so that values can be built with designated
// initialisers, but nothing changes a value after construction. A change builds a new value (through
// copyWith where there is one) and the store puts it in place of the old one. Lists (QList, implicitly
// shared) are shared between a value and its copies and never changed in place.
//
// No equality is defined on purpose: "the same" template or result means the same templateId or id.
//
// The JSON forms (toMarkJson, toJson, fromVisionJson, listFromVision) are declared here and defined
// in omr_json.cpp; include "omr_domain/entities/omr_json.h" to use them.
//
// The Q_GADGET macros give QML read access to plain fields and derived values. QML registration
// (QML_VALUE_TYPE) is left to the QML module that uses these types (through QML_FOREIGN), so that the
// domain stays a Qt Core library.

#include "omr_domain/entities/choice_letters.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>

// The printed form family of a template, in declaration order.
enum class FormFamily { sekonicTiming, kttTiming, kttFiducial };

// Label on a template card of the exams screen: "Sekonic .FMT", "Matbu KTT", "4-Köşe Fiducial".
QString formFamilyCardLabel(FormFamily family);
// Label in the template creation dialog: "Sekonic Timing", "KTT Matbu Timing", "KTT 4-Köşe Fiducial".
QString formFamilyDialogLabel(FormFamily family);
// The order in which the creation dialog offers the families.
QList<FormFamily> formFamilyDialogOrder();

// One exam's sheet description and answer key.
struct ExamTemplate {
    Q_GADGET
    Q_PROPERTY(QString templateId MEMBER templateId)
    Q_PROPERTY(QString templateTitle MEMBER templateTitle)
    Q_PROPERTY(int questionCount MEMBER questionCount)
    Q_PROPERTY(int choiceCount MEMBER choiceCount)
    Q_PROPERTY(QString paperLabel MEMBER paperLabel)
    Q_PROPERTY(double wrongsPerPenalty MEMBER wrongsPerPenalty)
    Q_PROPERTY(QString layoutPath MEMBER layoutPath)
    Q_PROPERTY(QString formFamilyCardLabel READ formFamilyCardLabel)
    Q_PROPERTY(QString formFamilyDialogLabel READ formFamilyDialogLabel)

public:
    QString templateId;
    QString templateTitle;
    FormFamily formFamily = FormFamily::sekonicTiming;
    int questionCount = 0;
    int choiceCount = 0;
    QString paperLabel;
    // Correct choice per question (index = question - 1); its length decides how many are scored.
    ChoiceList answerKey;
    // How many wrong answers cancel one correct answer.
    double wrongsPerPenalty = 4.0;
    // A file describing the form's layout exactly (our layout JSON or an OMRChecker template.json);
    // when set, the engine reads the bubbles where it puts them instead of searching for the grids.
    // Empty for the forms the engine finds by itself.
    QString layoutPath;

    QString formFamilyCardLabel() const { return ::formFamilyCardLabel(formFamily); }
    QString formFamilyDialogLabel() const { return ::formFamilyDialogLabel(formFamily); }
};

// Why a question strip needs a human look, in declaration order.
enum class SuspectKind { doubleMark, faintSecond, ambiguous };

// "Çift İşaret", "Şüpheli Çift İşaret", "Şüpheli".
QString suspectKindLabel(SuspectKind kind);

// One question that the reader flagged for review.
struct SuspectStrip {
    Q_GADGET
    Q_PROPERTY(int questionIndex MEMBER questionIndex)
    Q_PROPERTY(QByteArray patch MEMBER patch)
    Q_PROPERTY(bool resolved MEMBER resolved)
    Q_PROPERTY(QList<int> choices MEMBER choices)
    Q_PROPERTY(QList<double> levels MEMBER levels)
    Q_PROPERTY(bool isOpen READ isOpen)
    Q_PROPERTY(QString kindLabel READ kindLabel)

public:
    // 0-based over the whole sheet, across all sections.
    int questionIndex = 0;
    // Grey pixel bytes of the strip for the review panel; empty when the source has none.
    QByteArray patch;
    // The choice picked while resolving; none = blank or not yet resolved.
    Choice resolvedChoice;
    bool resolved = false;
    SuspectKind kind = SuspectKind::ambiguous;
    // Candidate choices the reader saw as marked (may be empty).
    QList<int> choices;
    // Per-choice mark levels reported by the engine (empty from the other readers).
    QList<double> levels;

    // Open while not resolved and no choice was picked; only open strips are shown and counted.
    bool isOpen() const { return !resolved && !resolvedChoice.has_value(); }
    QString kindLabel() const { return suspectKindLabel(kind); }

    // A resolved copy: resolvedChoice becomes the given value (the old one when none is given) and
    // resolved is always true, so resolving as blank closes the strip while resolvedChoice stays none.
    SuspectStrip copyWith(Choice newResolvedChoice = std::nullopt) const;

    // Built from one suspect object of the vision engine's output (omr_json.cpp).
    static SuspectStrip fromVisionJson(const nlohmann::ordered_json& object);
    // Null gives an empty list; otherwise a list of objects, each through fromVisionJson.
    static QList<SuspectStrip> listFromVision(const nlohmann::ordered_json& value);
};

// Question number ("1", "2", ...) to its letter, or none for a blank or unlettered choice, in order.
using AnswersMap = QList<std::pair<QString, std::optional<QString>>>;

// The answers of one section of a multi-section sheet.
struct OmrSectionResult {
    Q_GADGET
    Q_PROPERTY(int sectionIndex MEMBER sectionIndex)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int questionCount MEMBER questionCount)
    Q_PROPERTY(int choiceCount MEMBER choiceCount)
    Q_PROPERTY(int markedCount READ markedCount)
    Q_PROPERTY(int emptyCount READ emptyCount)
    Q_PROPERTY(QString answersString READ answersString)

public:
    int sectionIndex = 0;
    QString name;
    int questionCount = 0;
    int choiceCount = 0;
    // One entry per question of the section, in order.
    ChoiceList detectedChoices;

    int markedCount() const;
    int emptyCount() const;
    QString answersString() const;
    // Numbered from "1" inside the section.
    AnswersMap answersMap() const;

    OmrSectionResult copyWith(ChoiceList newDetectedChoices) const;

    nlohmann::ordered_json toJson() const;
};

// One identity or coded field that the engine read from a bubble grid.
struct OmrDetectedField {
    Q_GADGET
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(int columns MEMBER columns)
    Q_PROPERTY(int rows MEMBER rows)
    Q_PROPERTY(int markedCount MEMBER markedCount)
    Q_PROPERTY(QList<int> suspectColumns MEMBER suspectColumns)

public:
    // The identity key it fills: "studentNumber", "studentName", "booklet", "tcKimlikNo".
    QString kind;
    QString label;
    QString value;
    int columns = 0;
    int rows = 0;
    int markedCount = 0;
    QList<int> suspectColumns;

    nlohmann::ordered_json toJson() const;
    static OmrDetectedField fromVisionJson(const nlohmann::ordered_json& object);
    static QList<OmrDetectedField> listFromVision(const nlohmann::ordered_json& value);
};

// The result of reading one answer sheet.
struct OmrSheetResult {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString studentNumber MEMBER studentNumber)
    Q_PROPERTY(QString studentName MEMBER studentName)
    Q_PROPERTY(QString booklet MEMBER booklet)
    Q_PROPERTY(int correctCount MEMBER correctCount)
    Q_PROPERTY(int wrongCount MEMBER wrongCount)
    Q_PROPERTY(int blankCount MEMBER blankCount)
    Q_PROPERTY(double netScore MEMBER netScore)
    Q_PROPERTY(int processingMs MEMBER processingMs)
    Q_PROPERTY(bool synced MEMBER synced)
    Q_PROPERTY(QString imagePath MEMBER imagePath)
    Q_PROPERTY(int choiceCount MEMBER choiceCount)
    Q_PROPERTY(QString engineNote MEMBER engineNote)
    Q_PROPERTY(int markedCount READ markedCount)
    Q_PROPERTY(int emptyCount READ emptyCount)
    Q_PROPERTY(QString answersString READ answersString)
    Q_PROPERTY(bool isMissingStudentNumber READ isMissingStudentNumber)
    Q_PROPERTY(bool isMissingBooklet READ isMissingBooklet)
    Q_PROPERTY(bool hasMissingIdentity READ hasMissingIdentity)
    Q_PROPERTY(bool hasSuspects READ hasSuspects)
    Q_PROPERTY(bool hasManualCorners READ hasManualCorners)

public:
    QString id;
    // May be empty, "-" or "?" when unread.
    QString studentNumber;
    QString studentName;
    // "-" when unread.
    QString booklet;
    int correctCount = 0;
    int wrongCount = 0;
    int blankCount = 0;
    double netScore = 0.0;
    int processingMs = 0;
    QList<SuspectStrip> suspectStrips;
    bool synced = false;
    QString imagePath;
    std::optional<QString> flatImagePath;
    std::optional<QString> overlayImagePath;
    // Empty for single-grid sheets.
    QList<OmrSectionResult> sections;
    ChoiceList detectedChoices;
    // The template's key and choice count at read time, kept for re-scoring.
    ChoiceList answerKey;
    int choiceCount = 0;
    // Which reader produced the result; "OpenCV" in it marks an engine reading.
    QString engineNote;
    // x0, y0 .. x3, y3 (top-left, top-right, bottom-right, bottom-left) as fractions of the image.
    std::optional<QList<double>> paperCorners;
    // "auto", "manual" or the engine's word.
    std::optional<QString> cornersSource;
    // The readers store none rather than an empty text.
    std::optional<QString> tcKimlikNo;
    std::optional<QString> qrCode;
    QList<OmrDetectedField> detectedFields;

    // The sections' choices joined in section order, or detectedChoices for a single-grid sheet.
    ChoiceList effectiveChoices() const;
    // Counted over effectiveChoices; without any choices, taken from the scoring figures.
    int markedCount() const;
    int emptyCount() const;
    // Sections joined with "|" (empty sections keep their separators); else one letter per question.
    QString answersString() const;
    // Over effectiveChoices, numbered "1" .. "n" across the whole sheet.
    AnswersMap answersMap() const;
    // Empty, "-" or "?" after trimming.
    bool isMissingStudentNumber() const;
    bool isMissingBooklet() const;
    bool hasMissingIdentity() const { return isMissingStudentNumber() || isMissingBooklet(); }
    // The strips still waiting for a decision, in strip order (the ones screens and the JSON show).
    QList<SuspectStrip> openSuspectStrips() const;
    // Any open strip, or missing identity.
    bool hasSuspects() const;
    std::optional<QString> missingIdentityLabel() const;
    bool hasManualCorners() const { return cornersSource == QStringLiteral("manual"); }
    // Whether the vision engine (rather than a fallback reader) produced the result.
    bool isEngineRead() const { return engineNote.contains(QStringLiteral("OpenCV")); }

    // The values copyWith may replace, in field order. A value not given keeps the old one; none
    // cannot clear a value (not given and none are the same). id, imagePath, answerKey and
    // choiceCount always carry over. Callers write r.copyWith({.booklet = "B", .synced = false}).
    struct Changes {
        std::optional<QString> studentNumber;
        std::optional<QString> studentName;
        std::optional<QString> booklet;
        std::optional<int> correctCount;
        std::optional<int> wrongCount;
        std::optional<int> blankCount;
        std::optional<double> netScore;
        std::optional<int> processingMs;
        std::optional<QList<SuspectStrip>> suspectStrips;
        std::optional<bool> synced;
        std::optional<QString> flatImagePath;
        std::optional<QString> overlayImagePath;
        std::optional<QList<OmrSectionResult>> sections;
        std::optional<ChoiceList> detectedChoices;
        std::optional<QString> engineNote;
        std::optional<QList<double>> paperCorners;
        std::optional<QString> cornersSource;
        std::optional<QString> tcKimlikNo;
        std::optional<QString> qrCode;
        std::optional<QList<OmrDetectedField>> detectedFields;
    };
    OmrSheetResult copyWith(const Changes& changes) const;

    // The sheet object of the JSON view, the JSON export and the webhook body.
    nlohmann::ordered_json toMarkJson(const QString& templateId, const QString& templateTitle) const;
};

// One corner of the paper, as fractions of the preview image's width and height.
struct PaperCorner {
    Q_GADGET
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)

public:
    double x = 0.0;
    double y = 0.0;
};

// The outcome of finding the paper on one image.
struct PaperDetection {
    // The image the corners refer to.
    QString sourcePreviewPath;
    // The flattened image; may be empty.
    QString flatImagePath;
    // Four corners: top-left, top-right, bottom-right, bottom-left.
    QList<PaperCorner> corners;
    // "auto", "manual" or the engine's word.
    QString cornersSource;
    // Pixel size of the preview image; 0 when the engine reports none.
    int previewWidth = 0;
    int previewHeight = 0;
};
