/*
 * Turns the engine's JSON answer into domain values, with one entry point for a detection answer
 * and one for a read answer. Both fetch keys through the small helpers below, which treat null as
 * absent, check the type and throw with the JSON path of the bad value, so a caller gets a
 * complete value or an exception. A parsed reading is then combined with the caller's scoring
 * outcome and the exam template into a sheet result. No state is kept between calls.
 */
#include "omr_data/sources/engine_bridge/vision_output.h"

#include "omr_domain/entities/omr_json.h"

#include <cmath>
#include <limits>
#include <string>

using nlohmann::ordered_json;

namespace {

// The expected phrase is placed before "olmalı", so "sections[1].name" with "metin" reads:
// "sections[1].name" metin olmalı. Because this never returns, callers need no branch after a
// failed check.
[[noreturn]] void fail(const std::string& where, const char* expected) {
    throw OmrJsonTypeError("Motor çıktısı okunamadı: \"" + where + "\" " + expected + " olmalı.");
}

// Returns a null pointer both for a missing key and for a key holding null. Otherwise the pointer
// refers into the object, which must outlive it.
const ordered_json* member(const ordered_json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// The key is looked up, while the longer path serves only the error text. The result is a
// reference into the object, not a copy.
const ordered_json& required(const ordered_json& object, const char* key, const std::string& where) {
    const ordered_json* value = member(object, key);
    if (!value) {
        throw OmrJsonTypeError("Motor çıktısı okunamadı: \"" + where + "\" eksik.");
    }
    return *value;
}

// Accepts integers and floating-point numbers alike; the text "3" and true are refused.
double realNumber(const ordered_json& value, const std::string& where) {
    if (!value.is_number()) {
        fail(where, "sayı");
    }
    return value.get<double>();
}

// Counts and choices may arrive as 3.0; the fraction is dropped toward zero unless whole numbers are
// demanded. A value no int holds is refused instead of wrapping around.
int integer(const ordered_json& value, const std::string& where, bool wholeOnly = false) {
    // Going through double handles 3 and 3.0 in one path, and loses nothing in range because a
    // double holds every int exactly.
    const double number = realNumber(value, where);
    const double truncated = std::trunc(number);
    // 2.7 is refused here when whole numbers are demanded and otherwise becomes 2; 3.0 passes
    // either way.
    if (wholeOnly && truncated != number) {
        fail(where, "tam sayı");
    }
    // Must come before the cast, since converting a double outside the int range is undefined
    // behaviour.
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
        truncated > std::numeric_limits<int>::max()) {
        fail(where, "tam sayı aralığında");
    }
    return static_cast<int>(truncated);
}

QString text(const ordered_json& value, const std::string& where) {
    if (!value.is_string()) {
        fail(where, "metin");
    }
    return QString::fromStdString(value.get<std::string>());
}

// The key doubles as the path in the error text, which suits top-level keys.
std::optional<QString> optionalText(const ordered_json& object, const char* key) {
    const ordered_json* value = member(object, key);
    return value ? std::optional<QString>(text(*value, key)) : std::nullopt;
}

// A text of nothing but spaces counts as unread, but a value of another type still throws.
std::optional<QString> trimmedIdentity(const ordered_json& object, const char* key) {
    const std::optional<QString> value = optionalText(object, key);
    if (!value || value->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return value->trimmed();
}

// An absent list gives a null pointer, while an empty list gives a valid pointer to zero elements.
const ordered_json* optionalList(const ordered_json& object, const char* key, const std::string& where) {
    const ordered_json* value = member(object, key);
    if (value && !value->is_array()) {
        fail(where, "liste");
    }
    return value;
}

ChoiceList choices(const ordered_json& object, const char* key, const std::string& where, bool wholeOnly) {
    ChoiceList list;
    if (const ordered_json* values = optionalList(object, key, where)) {
        for (std::size_t i = 0; i < values->size(); ++i) {
            const ordered_json& value = (*values)[i];
            // A null element becomes an empty Choice instead of being skipped, so positions are
            // kept: [0, null, 2] gives three entries and the 2 stays at index 2.
            list.append(value.is_null()
                            ? Choice{}
                            : Choice{integer(value, where + "[" + std::to_string(i) + "]", wholeOnly)});
        }
    }
    return list;
}

// The whole-number rule reaches only the choices. The index and the counts drop a fraction in both
// modes, so a questionCount of 20.5 becomes 20.
OmrSectionResult section(const ordered_json& value, const std::string& where, bool wholeOnly) {
    if (!value.is_object()) {
        fail(where, "nesne");
    }
    OmrSectionResult result;
    result.sectionIndex =
        integer(required(value, "sectionIndex", where + ".sectionIndex"), where + ".sectionIndex");
    result.name = text(required(value, "name", where + ".name"), where + ".name");
    result.questionCount =
        integer(required(value, "questionCount", where + ".questionCount"), where + ".questionCount");
    result.choiceCount =
        integer(required(value, "choiceCount", where + ".choiceCount"), where + ".choiceCount");
    result.detectedChoices = choices(value, "detectedChoices", where + ".detectedChoices", wholeOnly);
    return result;
}

// One [x, y] pair of "paperCorners".
QList<double> numbersOf(const ordered_json& value, const std::string& where) {
    if (!value.is_array()) {
        fail(where, "liste");
    }
    QList<double> numbers;
    for (std::size_t i = 0; i < value.size(); ++i) {
        numbers.append(realNumber(value[i], where + "[" + std::to_string(i) + "]"));
    }
    return numbers;
}

} // namespace

PaperDetection parseVisionDetection(const ordered_json& object) {
    PaperDetection detection;
    detection.sourcePreviewPath =
        text(required(object, "sourcePreviewPath", "sourcePreviewPath"), "sourcePreviewPath");
    detection.flatImagePath = text(required(object, "flatImagePath", "flatImagePath"), "flatImagePath");

    // The full frame, set first so that it stands when the key is absent or the list does not hold
    // four corners.
    detection.corners = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
    if (const ordered_json* corners = optionalList(object, "paperCorners", "paperCorners")) {
        QList<PaperCorner> read;
        for (std::size_t i = 0; i < corners->size(); ++i) {
            const QList<double> pair = numbersOf((*corners)[i], "paperCorners[" + std::to_string(i) + "]");
            // Checked while reading, before the corners are counted, so a malformed pair throws
            // even in a list of three that would be ignored.
            if (pair.size() != 2) {
                fail("paperCorners[" + std::to_string(i) + "]", "[x, y] çifti");
            }
            read.append(PaperCorner{pair[0], pair[1]});
        }
        // Anything but four corners is no usable quadrilateral: the screen starts from the full frame.
        if (read.size() == 4) {
            detection.corners = read;
        }
    }
    detection.cornersSource = optionalText(object, "cornersSource").value_or(QStringLiteral("auto"));

    if (const ordered_json* size = optionalList(object, "previewSize", "previewSize")) {
        // Elements after the second are ignored; an absent key leaves the detection's own initial
        // size.
        if (size->size() < 2) {
            fail("previewSize", "[genişlik, yükseklik]");
        }
        detection.previewWidth = integer((*size)[0], "previewSize[0]");
        detection.previewHeight = integer((*size)[1], "previewSize[1]");
    }
    // Read for its type only; the detection does not keep a duration.
    if (const ordered_json* ms = member(object, "processingMs")) {
        integer(*ms, "processingMs");
    }
    return detection;
}

VisionReading parseVisionReading(const ordered_json& object, const VisionReadRules& rules) {
    VisionReading reading;
    if (const ordered_json* sections = optionalList(object, "sections", "sections")) {
        for (std::size_t i = 0; i < sections->size(); ++i) {
            reading.sections.append(
                section((*sections)[i], "sections[" + std::to_string(i) + "]", rules.wholeChoicesOnly));
        }
    }
    reading.detectedChoices = choices(object, "detectedChoices", "detectedChoices", rules.wholeChoicesOnly);
    const ordered_json* ms = member(object, "processingMs");
    reading.processingMs = ms ? integer(*ms, "processingMs") : rules.defaultProcessingMs;

    reading.studentNumber = trimmedIdentity(object, "studentNumber");
    reading.studentName = trimmedIdentity(object, "studentName");
    reading.booklet = trimmedIdentity(object, "booklet");
    reading.tcKimlikNo = trimmedIdentity(object, "tcKimlikNo");
    reading.qrCode = trimmedIdentity(object, "qrCode");

    const ordered_json* fields = member(object, "detectedFields");
    // An absent key is passed on as a JSON null, and a present value goes through without a type
    // check here.
    reading.detectedFields = OmrDetectedField::listFromVision(fields ? *fields : ordered_json());
    const ordered_json* suspects = member(object, "suspects");
    reading.suspectStrips = SuspectStrip::listFromVision(suspects ? *suspects : ordered_json());

    reading.flatImagePath = optionalText(object, "flatImagePath");
    reading.overlayImagePath = optionalText(object, "overlayImagePath");
    reading.cornersSource = optionalText(object, "cornersSource");
    if (const ordered_json* corners = optionalList(object, "paperCorners", "paperCorners")) {
        // Any other count leaves the corners unset, and their elements are then not checked. Four
        // pairs are joined in order: [[0,0],[1,0],[1,1],[0,1]] gives 0,0,1,0,1,1,0,1.
        if (corners->size() == 4) {
            QList<double> flat;
            for (std::size_t i = 0; i < corners->size(); ++i) {
                flat += numbersOf((*corners)[i], "paperCorners[" + std::to_string(i) + "]");
            }
            reading.paperCorners = flat;
        }
    }
    // The default replaces only an absent note; a present empty text is kept.
    reading.engineNote = optionalText(object, "engineNote").value_or(kVisionEngineNote);
    return reading;
}

// Copies without checking or counting, so the outcome must have been scored from this same
// reading. The choice count comes from the template, not from the sections' own counts.
OmrSheetResult sheetFromVisionReading(const VisionReading& r, const ScoringOutcome& outcome,
                                      const ExamTemplate& examTemplate) {
    OmrSheetResult result;
    result.studentNumber = r.studentNumber.value_or(QString());
    result.studentName = r.studentName.value_or(QString());
    result.booklet = r.booklet.value_or(QString());
    result.correctCount = outcome.correct;
    result.wrongCount = outcome.wrong;
    result.blankCount = outcome.blank;
    result.netScore = outcome.net;
    result.processingMs = r.processingMs;
    result.suspectStrips = r.suspectStrips;
    result.synced = false;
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
    return result;
}

QString visionBaseName(const QString& path) {
    // Taking the later separator handles mixed paths such as a\b/c.jpg. With no separator both
    // searches give -1, and the name starts at 0.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    const QString name = path.mid(cut + 1);
    // Searched in the name, not the path, so a dot in a folder does not cut: scan.v2/page gives
    // page.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}
