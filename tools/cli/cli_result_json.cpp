/*
 * Converts a sheet's result and the exam template to JSON objects for part files, and builds them
 * again from parsed lines. Small readers check that a key is there and has the right type before
 * taking its value, so bad input ends in an OmrJsonTypeError naming the key instead of the JSON
 * library's own exception. The converters for strips, sections and fields are built on these
 * readers and passed to the list helpers. Writer and reader share nothing but the key names, so a
 * change to a key must be made on both sides.
 */
#include "tools/cli/cli_result_json.h"

#include "omr_domain/entities/omr_json.h"

#include <limits>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// The key and the expected kind are put into one Turkish sentence: "choices" with "liste" gives:
// Parça dosyasında "choices" liste olmalı. The readers below carry on after their checks because
// this never returns.
[[noreturn]] void fail(const std::string& key, const std::string& expected) {
    throw OmrJsonTypeError("Parça dosyasında \"" + key + "\" " + expected + " olmalı.");
}

// The reference points into the object passed in and is valid only as long as that object lives.
const Json& member(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) {
        fail(key, "bulunmalı");
    }
    return object.at(key);
}

QString text(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_string()) {
        fail(key, "metin");
    }
    return QString::fromStdString(value.get<std::string>());
}

// A missing key and null both mean no value. An empty string stays a value, and any other type
// fails in text().
std::optional<QString> optionalText(const Json& object, const char* key) {
    if (!object.contains(key) || object.at(key).is_null()) {
        return std::nullopt;
    }
    return text(object, key);
}

// Checked as 64 bits before the cast: 2147483648 is one more than an int holds and is refused. No
// narrower range is enforced, so negative counts pass.
int integer(const Json& value, const char* key) {
    if (!value.is_number_integer()) {
        fail(key, "tam sayı");
    }
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        fail(key, "tam sayı");
    }
    return static_cast<int>(number);
}

// The last parameter carries nothing. It only sets this overload, which looks the key up in an
// object, apart from the one above, which takes the value itself and uses the key just for the
// message.
int integer(const Json& object, const char* key, std::nullptr_t) {
    return integer(member(object, key), key);
}

// Integers are accepted too, since JSON does not tell 12 from 12.0 by meaning; both give the
// double 12.0.
double number(const Json& value, const char* key) {
    if (!value.is_number()) {
        fail(key, "sayı");
    }
    return value.get<double>();
}

bool truth(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_boolean()) {
        fail(key, "doğru/yanlış");
    }
    return value.get<bool>();
}

const Json& list(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_array()) {
        fail(key, "liste");
    }
    return value;
}

// An empty choice is written as null, not left out, so that positions hold: choices 2, none, 0
// become [2,null,0]. Dropping the empty one would move every later answer up by a question.
Json choicesToJson(const ChoiceList& choices) {
    Json out = Json::array();
    for (const Choice& choice : choices) {
        out.push_back(choice ? Json(*choice) : Json(nullptr));
    }
    return out;
}

// The reverse of choicesToJson: null becomes an empty choice, and each other element must be an
// integer. Whether it lies within the choice count is not checked.
ChoiceList choicesFromJson(const Json& object, const char* key) {
    ChoiceList choices;
    for (const Json& value : list(object, key)) {
        choices.append(value.is_null() ? Choice() : Choice(integer(value, key)));
    }
    return choices;
}

template <typename T>
Json numbersToJson(const QList<T>& values) {
    Json out = Json::array();
    for (const T& value : values) {
        out.push_back(value);
    }
    return out;
}

QList<int> integersFromJson(const Json& object, const char* key) {
    QList<int> values;
    for (const Json& value : list(object, key)) {
        values.append(integer(value, key));
    }
    return values;
}

// Takes the value and not its parent, because sheetResultFromJson has to look at paperCorners for
// null before it can be read as a list.
QList<double> realsFromJson(const Json& value, const char* key) {
    if (!value.is_array()) {
        fail(key, "liste");
    }
    QList<double> values;
    for (const Json& element : value) {
        values.append(number(element, key));
    }
    return values;
}

Json optionalTextToJson(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}

// The patch is raw bytes, which a JSON string cannot hold as they are because it must be UTF-8;
// Base64 makes plain ASCII of them.
Json stripToJson(const SuspectStrip& strip) {
    return Json{{"questionIndex", strip.questionIndex},
                {"kind", suspectKindWord(strip.kind).toStdString()},
                {"choices", numbersToJson(strip.choices)},
                {"levels", numbersToJson(strip.levels)},
                {"resolved", strip.resolved},
                {"resolvedChoice", strip.resolvedChoice ? Json(*strip.resolvedChoice) : Json(nullptr)},
                {"patch", strip.patch.toBase64().toStdString()}};
}

SuspectStrip stripFromJson(const Json& object) {
    // The key must be there even when its value is null. It is read apart from "resolved", and the
    // two are not checked against each other.
    const Json& resolvedChoice = member(object, "resolvedChoice");
    // Designated initializers have to follow the order in which the struct declares its members.
    // The JSON has another order, which does no harm because values are found by key.
    return SuspectStrip{
        .questionIndex = integer(object, "questionIndex", nullptr),
        .patch = QByteArray::fromBase64(text(object, "patch").toLatin1()),
        .resolvedChoice =
            resolvedChoice.is_null() ? Choice() : Choice(integer(resolvedChoice, "resolvedChoice")),
        .resolved = truth(object, "resolved"),
        .kind = suspectKindFromWord(text(object, "kind")),
        .choices = integersFromJson(object, "choices"),
        .levels = realsFromJson(member(object, "levels"), "levels"),
    };
}

Json sectionToJson(const OmrSectionResult& section) {
    return Json{{"sectionIndex", section.sectionIndex},
                {"name", section.name.toStdString()},
                {"questionCount", section.questionCount},
                {"choiceCount", section.choiceCount},
                {"detectedChoices", choicesToJson(section.detectedChoices)}};
}

// The length of detectedChoices is not compared with questionCount; a mismatch in the line is
// carried over as it stands.
OmrSectionResult sectionFromJson(const Json& object) {
    return OmrSectionResult{.sectionIndex = integer(object, "sectionIndex", nullptr),
                            .name = text(object, "name"),
                            .questionCount = integer(object, "questionCount", nullptr),
                            .choiceCount = integer(object, "choiceCount", nullptr),
                            .detectedChoices = choicesFromJson(object, "detectedChoices")};
}

Json fieldToJson(const OmrDetectedField& field) {
    return Json{{"kind", field.kind.toStdString()},
                {"label", field.label.toStdString()},
                {"value", field.value.toStdString()},
                {"columns", field.columns},
                {"rows", field.rows},
                {"markedCount", field.markedCount},
                {"suspectColumns", numbersToJson(field.suspectColumns)}};
}

// No key may be missing here; a field with no suspect columns still needs its empty list.
OmrDetectedField fieldFromJson(const Json& object) {
    return OmrDetectedField{.kind = text(object, "kind"),
                            .label = text(object, "label"),
                            .value = text(object, "value"),
                            .columns = integer(object, "columns", nullptr),
                            .rows = integer(object, "rows", nullptr),
                            .markedCount = integer(object, "markedCount", nullptr),
                            .suspectColumns = integersFromJson(object, "suspectColumns")};
}

// write turns one element into JSON. An empty list becomes [], not null, which list() needs when
// it is read back.
template <typename T, typename Write>
Json listToJson(const QList<T>& values, Write write) {
    Json out = Json::array();
    for (const T& value : values) {
        out.push_back(write(value));
    }
    return out;
}

// The result's element type is whatever read returns; the call inside decltype is never run.
// Elements that are no objects are refused here, so the error names the list they are in and not
// the first key looked up in them.
template <typename Read>
auto listFromJson(const Json& object, const char* key, Read read) {
    QList<decltype(read(Json()))> values;
    for (const Json& element : list(object, key)) {
        if (!element.is_object()) {
            fail(key, "nesne listesi");
        }
        values.append(read(element));
    }
    return values;
}

} // namespace

// Each key is written every time, with null for an optional that is unset. A new member of the
// result must be added here and in sheetResultFromJson, or it is lost between a scan and its
// merge.
nlohmann::ordered_json sheetResultToJson(const OmrSheetResult& r) {
    return Json{
        {"id", r.id.toStdString()},
        {"studentNumber", r.studentNumber.toStdString()},
        {"studentName", r.studentName.toStdString()},
        {"booklet", r.booklet.toStdString()},
        {"correctCount", r.correctCount},
        {"wrongCount", r.wrongCount},
        {"blankCount", r.blankCount},
        {"netScore", r.netScore},
        {"processingMs", r.processingMs},
        {"suspectStrips", listToJson(r.suspectStrips, stripToJson)},
        {"synced", r.synced},
        {"imagePath", r.imagePath.toStdString()},
        {"flatImagePath", optionalTextToJson(r.flatImagePath)},
        {"overlayImagePath", optionalTextToJson(r.overlayImagePath)},
        {"sections", listToJson(r.sections, sectionToJson)},
        {"detectedChoices", choicesToJson(r.detectedChoices)},
        {"answerKey", choicesToJson(r.answerKey)},
        {"choiceCount", r.choiceCount},
        {"engineNote", r.engineNote.toStdString()},
        {"paperCorners", r.paperCorners ? numbersToJson(*r.paperCorners) : Json(nullptr)},
        {"cornersSource", optionalTextToJson(r.cornersSource)},
        {"tcKimlikNo", optionalTextToJson(r.tcKimlikNo)},
        {"qrCode", optionalTextToJson(r.qrCode)},
        {"detectedFields", listToJson(r.detectedFields, fieldToJson)},
    };
}

OmrSheetResult sheetResultFromJson(const nlohmann::ordered_json& o) {
    // The caller hands over whatever stands under "sheet", so its type is checked first and the
    // error names that key.
    if (!o.is_object()) {
        fail("sheet", "nesne");
    }
    // Unlike the optional texts, this key has to be present: null means no corners, while a
    // missing key is an error. An empty list would come back as a set value with no numbers.
    const Json& corners = member(o, "paperCorners");
    return OmrSheetResult{
        .id = text(o, "id"),
        .studentNumber = text(o, "studentNumber"),
        .studentName = text(o, "studentName"),
        .booklet = text(o, "booklet"),
        .correctCount = integer(o, "correctCount", nullptr),
        .wrongCount = integer(o, "wrongCount", nullptr),
        .blankCount = integer(o, "blankCount", nullptr),
        .netScore = number(member(o, "netScore"), "netScore"),
        .processingMs = integer(o, "processingMs", nullptr),
        .suspectStrips = listFromJson(o, "suspectStrips", stripFromJson),
        .synced = truth(o, "synced"),
        .imagePath = text(o, "imagePath"),
        .flatImagePath = optionalText(o, "flatImagePath"),
        .overlayImagePath = optionalText(o, "overlayImagePath"),
        .sections = listFromJson(o, "sections", sectionFromJson),
        .detectedChoices = choicesFromJson(o, "detectedChoices"),
        .answerKey = choicesFromJson(o, "answerKey"),
        .choiceCount = integer(o, "choiceCount", nullptr),
        .engineNote = text(o, "engineNote"),
        .paperCorners = corners.is_null()
                            ? std::optional<QList<double>>()
                            : std::optional<QList<double>>(realsFromJson(corners, "paperCorners")),
        .cornersSource = optionalText(o, "cornersSource"),
        .tcKimlikNo = optionalText(o, "tcKimlikNo"),
        .qrCode = optionalText(o, "qrCode"),
        .detectedFields = listFromJson(o, "detectedFields", fieldFromJson),
    };
}

// sheetRecordLine puts this into every line, so that each record can be compared with the exam by
// itself, without a header line in the part file.
nlohmann::ordered_json examTemplateToJson(const ExamTemplate& t) {
    return Json{{"templateId", t.templateId.toStdString()}, {"templateTitle", t.templateTitle.toStdString()},
                {"questionCount", t.questionCount},         {"choiceCount", t.choiceCount},
                {"answerKey", choicesToJson(t.answerKey)},  {"wrongsPerPenalty", t.wrongsPerPenalty},
                {"layoutPath", t.layoutPath.toStdString()}};
}

// What is rebuilt here is what sameExam compares, and a merge passes the first record's template
// to the exporter, so a value lost here would change both.
ExamTemplate examTemplateFromJson(const nlohmann::ordered_json& o) {
    if (!o.is_object()) {
        fail("template", "nesne");
    }
    ExamTemplate t;
    t.templateId = text(o, "templateId");
    t.templateTitle = text(o, "templateTitle");
    t.questionCount = integer(o, "questionCount", nullptr);
    t.choiceCount = integer(o, "choiceCount", nullptr);
    t.answerKey = choicesFromJson(o, "answerKey");
    // May be written as an integer or a fraction; 4 and 4.0 both read as 4.0, so such parts still
    // count as the same exam.
    t.wrongsPerPenalty = number(member(o, "wrongsPerPenalty"), "wrongsPerPenalty");
    // Parts written before a layout file could be named carry none.
    t.layoutPath = optionalText(o, "layoutPath").value_or(QString());
    return t;
}
