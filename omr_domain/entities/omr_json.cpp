/*
 * Turns vision engine JSON into suspect strips and detected fields, and sheet results back into
 * JSON. On the way in, the list readers check the container and each element, then hand the
 * objects to fromVisionJson, which reads keys through helpers that test the type before asking
 * nlohmann for the value. On the way out, toMarkJson gathers open strips, fields and sections into
 * one object, and the order of its assignments is the order of the keys.
 */
#include "omr_domain/entities/omr_json.h"

#include <cmath>
#include <limits>

using nlohmann::ordered_json;

namespace {

// ---- reading -------------------------------------------------------------------------------------

const char* typeWord(const ordered_json& value) {
    switch (value.type()) {
    case ordered_json::value_t::object:
        return "nesne";
    case ordered_json::value_t::array:
        return "liste";
    case ordered_json::value_t::string:
        return "metin";
    case ordered_json::value_t::boolean:
        return "doğru/yanlış değeri";
    case ordered_json::value_t::null:
        return "null";
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
    case ordered_json::value_t::number_float:
        return "sayı";
    default:
        return "tanınmayan bir değer";
    }
}

// Marked noreturn, so callers can use the value right after their check. Text under "rows" ends up
// as: "rows" sayı olmalı, metin geldi.
[[noreturn]] void failType(const std::string& where, const char* expected, const ordered_json& found) {
    throw OmrJsonTypeError("Motor çıktısı okunamadı: \"" + where + "\" " + expected + " olmalı, " +
                           typeWord(found) + " geldi.");
}

void requireObject(const ordered_json& value, const std::string& where) {
    if (!value.is_object()) {
        failType(where, "nesne", value);
    }
}

// The value under key, or nullptr when the key is absent or holds null.
const ordered_json* optionalMember(const ordered_json& object, const char* key) {
    // On a value that is not an object find returns end, which would read as absent; the
    // fromVisionJson methods therefore call requireObject first.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// The engine writes counts and indices as JSON numbers that may carry a fraction ("3.0"); the
// fraction is dropped toward zero. A number that no int can hold is refused rather than wrapped.
int truncatedInt(const ordered_json& value, const std::string& where) {
    if (!value.is_number()) {
        failType(where, "sayı", value);
    }
    double truncated = 0.0;
    // Unsigned must be tested first, because is_number_integer is true for it as well. Read as
    // signed, 18446744073709551615 would become -1 and pass the range check.
    if (value.is_number_unsigned()) {
        truncated = static_cast<double>(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        truncated = static_cast<double>(value.get<std::int64_t>());
    } else {
        truncated = std::trunc(value.get<double>());
    }
    // Checked after truncation, so 2147483647.9 passes as 2147483647 while 2147483648 is refused.
    // It must precede the cast, since casting a double that int cannot hold is undefined
    // behaviour.
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
        truncated > std::numeric_limits<int>::max()) {
        throw OmrJsonTypeError("Motor çıktısı okunamadı: \"" + where + "\" tam sayı aralığının dışında.");
    }
    return static_cast<int>(truncated);
}

double realNumber(const ordered_json& value, const std::string& where) {
    if (!value.is_number()) {
        failType(where, "sayı", value);
    }
    return value.get<double>();
}

// Absent, null and empty text all come back as an empty QString, so callers cannot tell them
// apart.
QString optionalText(const ordered_json& object, const char* key) {
    const ordered_json* value = optionalMember(object, key);
    if (!value) {
        return {};
    }
    if (!value->is_string()) {
        failType(key, "metin", *value);
    }
    return QString::fromStdString(value->get_ref<const std::string&>());
}

int optionalInt(const ordered_json& object, const char* key) {
    const ordered_json* value = optionalMember(object, key);
    return value ? truncatedInt(*value, key) : 0;
}

// convert receives each element with its position, so a bad third entry is reported as
// "choices[2]". Null is accepted for the whole list but not for an element, and one bad element
// abandons the list.
template <typename T, typename Convert>
QList<T> optionalList(const ordered_json& object, const char* key, Convert convert) {
    const ordered_json* value = optionalMember(object, key);
    if (!value) {
        return {};
    }
    if (!value->is_array()) {
        failType(key, "liste", *value);
    }
    QList<T> list;
    list.reserve(static_cast<qsizetype>(value->size()));
    std::size_t index = 0;
    for (const ordered_json& element : *value) {
        list.append(convert(element, std::string(key) + "[" + std::to_string(index++) + "]"));
    }
    return list;
}

template <typename T>
QList<T> listOfObjects(const ordered_json& value, const char* what) {
    if (value.is_null()) {
        return {};
    }
    if (!value.is_array()) {
        failType(what, "liste", value);
    }
    QList<T> list;
    list.reserve(static_cast<qsizetype>(value.size()));
    std::size_t index = 0;
    for (const ordered_json& element : value) {
        // Checked here although fromVisionJson checks again, because only this loop knows the
        // position to report, such as "suspects[1]".
        requireObject(element, std::string(what) + "[" + std::to_string(index++) + "]");
        list.append(T::fromVisionJson(element));
    }
    return list;
}

// ---- writing -------------------------------------------------------------------------------------

std::string utf8(const QString& text) {
    return text.toStdString();
}

ordered_json suspectDetail(const SuspectStrip& strip) {
    ordered_json letters = ordered_json::array();
    for (int choice : strip.choices) {
        // A choice that has no letter is left out, so the written list can be shorter than
        // strip.choices.
        if (const auto letter = choiceLetter(choice)) {
            letters.push_back(utf8(*letter));
        }
    }
    ordered_json detail = ordered_json::object();
    detail["question"] = strip.questionIndex + 1;
    detail["kind"] = utf8(suspectKindWord(strip.kind));
    detail["choices"] = std::move(letters);
    return detail;
}

bool isSetAndNotEmpty(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

} // namespace

// The words must stay paired with suspectKindFromWord; one changed only here would read back as
// ambiguous. The last return serves only values outside the enum.
QString suspectKindWord(SuspectKind kind) {
    switch (kind) {
    case SuspectKind::doubleMark:
        return QStringLiteral("double");
    case SuspectKind::faintSecond:
        return QStringLiteral("suspect");
    case SuspectKind::ambiguous:
        return QStringLiteral("ambiguous");
    }
    return QStringLiteral("ambiguous");
}

SuspectKind suspectKindFromWord(const std::optional<QString>& word) {
    // An optional without a value is unequal to any text, so none falls through to ambiguous
    // without its own check.
    if (word == QStringLiteral("double")) {
        return SuspectKind::doubleMark;
    }
    if (word == QStringLiteral("suspect")) {
        return SuspectKind::faintSecond;
    }
    return SuspectKind::ambiguous;
}

ordered_json answersMapToJson(const AnswersMap& answers) {
    ordered_json object = ordered_json::object();
    for (const auto& [number, letter] : answers) {
        // A blank keeps its number with an explicit null, so no question drops out of the object.
        // A repeated number would overwrite the earlier letter.
        object[utf8(number)] = letter ? ordered_json(utf8(*letter)) : ordered_json(nullptr);
    }
    return object;
}

SuspectStrip SuspectStrip::fromVisionJson(const ordered_json& object) {
    requireObject(object, "suspect");
    // Looked up directly because optionalInt would turn a missing index into 0 and flag the first
    // question. A null index passes this test and is refused by truncatedInt.
    const auto index = object.find("questionIndex");
    if (index == object.end()) {
        throw OmrJsonTypeError("Motor çıktısı okunamadı: şüpheli soruda \"questionIndex\" yok.");
    }
    // Members not read below keep their defaults, unresolved and with no choice picked, so a strip
    // from the engine starts open.
    SuspectStrip strip;
    strip.questionIndex = truncatedInt(*index, "questionIndex");
    // Absent, null or any unknown word reads as ambiguous; a non-text "kind" is still an error.
    strip.kind = suspectKindFromWord(optionalText(object, "kind"));
    strip.choices = optionalList<int>(object, "choices", truncatedInt);
    strip.levels = optionalList<double>(object, "levels", realNumber);
    return strip;
}

QList<SuspectStrip> SuspectStrip::listFromVision(const ordered_json& value) {
    return listOfObjects<SuspectStrip>(value, "suspects");
}

OmrDetectedField OmrDetectedField::fromVisionJson(const ordered_json& object) {
    requireObject(object, "detectedField");
    OmrDetectedField field;
    field.kind = optionalText(object, "kind");
    field.label = optionalText(object, "label");
    field.value = optionalText(object, "value");
    field.columns = optionalInt(object, "columns");
    field.rows = optionalInt(object, "rows");
    field.markedCount = optionalInt(object, "markedCount");
    field.suspectColumns = optionalList<int>(object, "suspectColumns", truncatedInt);
    return field;
}

QList<OmrDetectedField> OmrDetectedField::listFromVision(const ordered_json& value) {
    return listOfObjects<OmrDetectedField>(value, "detectedFields");
}

ordered_json OmrDetectedField::toJson() const {
    ordered_json object = ordered_json::object();
    object["kind"] = utf8(kind);
    object["label"] = utf8(label);
    object["value"] = utf8(value);
    object["columns"] = columns;
    object["rows"] = rows;
    object["markedCount"] = markedCount;
    // Written only when there are such columns; a missing key means none.
    if (!suspectColumns.isEmpty()) {
        object["suspectColumns"] =
            ordered_json(std::vector<int>(suspectColumns.cbegin(), suspectColumns.cend()));
    }
    return object;
}

ordered_json OmrSectionResult::toJson() const {
    ordered_json object = ordered_json::object();
    object["sectionIndex"] = sectionIndex;
    object["name"] = utf8(name);
    object["questionCount"] = questionCount;
    object["choiceCount"] = choiceCount;
    object["markedCount"] = markedCount();
    object["blankCount"] = emptyCount();
    object["answersString"] = utf8(answersString());
    // Numbers restart at "1" in each section, while suspectQuestions counts across the sheet: with
    // two sections of 20, sheet question 25 is "5" in the second.
    object["answers"] = answersMapToJson(answersMap());
    return object;
}

// Writes the marks, not the scoring: correct, wrong and net figures are left out.
ordered_json OmrSheetResult::toMarkJson(const QString& templateId, const QString& templateTitle) const {
    const ChoiceList choices = effectiveChoices();
    const int marked = markedCount();
    const int empty = emptyCount();

    ordered_json suspectQuestions = ordered_json::array();
    ordered_json suspectDetails = ordered_json::array();
    // Both arrays grow in the same pass, so entries at the same position describe the same strip.
    for (const SuspectStrip& strip : openSuspectStrips()) {
        suspectQuestions.push_back(strip.questionIndex + 1);
        suspectDetails.push_back(suspectDetail(strip));
    }

    ordered_json sheet = ordered_json::object();
    sheet["id"] = utf8(id);
    sheet["templateId"] = utf8(templateId);
    sheet["templateTitle"] = utf8(templateTitle);
    sheet["studentNumber"] = utf8(studentNumber);
    sheet["studentName"] = utf8(studentName);
    sheet["booklet"] = utf8(booklet);
    // None and empty text both omit the key, whereas studentNumber and booklet are written even
    // when unread.
    if (isSetAndNotEmpty(tcKimlikNo)) {
        sheet["tcKimlikNo"] = utf8(*tcKimlikNo);
    }
    if (isSetAndNotEmpty(qrCode)) {
        sheet["qrCode"] = utf8(*qrCode);
    }
    if (!detectedFields.isEmpty()) {
        ordered_json fields = ordered_json::array();
        for (const OmrDetectedField& field : detectedFields) {
            fields.push_back(field.toJson());
        }
        sheet["detectedFields"] = std::move(fields);
    }
    sheet["gridCount"] = sections.size();
    // Without stored choices the total is the sum of the two counts: 38 marked and 2 empty give
    // 40.
    sheet["questionCount"] = choices.isEmpty() ? marked + empty : choices.size();
    sheet["choiceCount"] = choiceCount;
    sheet["markedCount"] = marked;
    sheet["blankCount"] = empty;
    sheet["suspectQuestions"] = std::move(suspectQuestions);
    sheet["suspectDetails"] = std::move(suspectDetails);
    sheet["answersString"] = utf8(answersString());
    // A sheet carries either "sections" or "answers", never both; consumers can tell them apart by
    // gridCount, which is 0 for a single grid.
    if (!sections.isEmpty()) {
        ordered_json list = ordered_json::array();
        for (const OmrSectionResult& section : sections) {
            list.push_back(section.toJson());
        }
        sheet["sections"] = std::move(list);
    } else {
        sheet["answers"] = answersMapToJson(answersMap());
    }
    sheet["processingMs"] = processingMs;
    return sheet;
}
