/*
 * Converts templates and sheet results to compact JSON and back. Writing goes from the two
 * sessionRecordOf() overloads through small encoders for text, choices, numbers, strips, sections
 * and fields, and ends in dumped(). Reading runs inside readRecord(), where a decoder for each of
 * those shapes pulls out its keys and library failures become SessionRecordError. Encoder and
 * decoder of a shape must agree on key names and on how absent values look, so a change to one
 * needs the same change in the other.
 */
#include "app/session/session_record_codec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

// JSON text in nlohmann is UTF-8, and dump() throws on bytes that are not; QString holds UTF-16
// and is converted here.
std::string utf8(const QString& text) {
    return text.toStdString();
}

// An absent text becomes null and an empty one "", so the two stay distinct after reading.
ordered_json optionalText(const std::optional<QString>& text) {
    return text ? ordered_json(utf8(*text)) : ordered_json(nullptr);
}

// An unset choice is written as null instead of being skipped, because the position in the list is
// the question: 0, unset, 3 becomes [0,null,3].
ordered_json choices(const ChoiceList& list) {
    ordered_json array = ordered_json::array();
    for (const Choice& choice : list) {
        array.push_back(choice ? ordered_json(*choice) : ordered_json(nullptr));
    }
    return array;
}

template <typename T>
ordered_json numbers(const QList<T>& list) {
    ordered_json array = ordered_json::array();
    for (const T& value : list) {
        array.push_back(value);
    }
    return array;
}

// JSON has no NaN or infinity (a net over a zero penalty is infinite): they are kept as words.
ordered_json real(double value) {
    // The library would write a non-finite number as null, which realOf() could not read back as a
    // double.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return value;
}

// A value that is not a string makes get() throw, which readRecord() turns into a damaged record;
// numbers are not converted to text.
QString textOf(const ordered_json& value) {
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> optionalTextOf(const ordered_json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    return textOf(value);
}

// Undoes choices(): a null entry becomes an unset choice again, so the length and the positions
// are kept.
ChoiceList choicesOf(const ordered_json& array) {
    // Without this check a wrong type could slip through, because the library lets other values be
    // iterated too: null gives no entries and would read as an empty list, and an object gives its
    // values.
    if (!array.is_array()) {
        throw SessionRecordError("not a list");
    }
    ChoiceList list;
    for (const ordered_json& entry : array) {
        list.append(entry.is_null() ? Choice() : Choice(entry.get<int>()));
    }
    return list;
}

// Reads what numbers() wrote. T has to be named by the caller, as the JSON does not tell which
// element type the field wants.
template <typename T>
QList<T> numbersOf(const ordered_json& array) {
    if (!array.is_array()) {
        throw SessionRecordError("not a list");
    }
    QList<T> list;
    for (const ordered_json& entry : array) {
        list.append(entry.get<T>());
    }
    return list;
}

// Undoes real(): a JSON number is taken as it is, and a string must be one of the three words
// real() writes.
double realOf(const ordered_json& value) {
    if (!value.is_string()) {
        return value.get<double>();
    }
    const std::string word = value.get<std::string>();
    if (word == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (word == "Infinity" || word == "-Infinity") {
        // Only the two infinities reach this point, so the first character is enough to tell the
        // sign.
        return word[0] == '-' ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity();
    }
    // Other words are refused, even a number in quotes such as "1.5".
    throw SessionRecordError("not a number: " + word);
}

// The patch is raw bytes, which a JSON string cannot carry, so it goes as base64. The kind is
// stored as its number, which makes the numbering of SuspectKind part of the stored format.
ordered_json stripRecord(const SuspectStrip& strip) {
    return {{"questionIndex", strip.questionIndex},
            {"patch", strip.patch.toBase64().toStdString()},
            {"resolvedChoice",
             strip.resolvedChoice ? ordered_json(*strip.resolvedChoice) : ordered_json(nullptr)},
            {"resolved", strip.resolved},
            {"kind", static_cast<int>(strip.kind)},
            {"choices", numbers(strip.choices)},
            {"levels", numbers(strip.levels)}};
}

SuspectStrip stripOf(const ordered_json& object) {
    const int kind = object.at("kind").get<int>();
    // Casting an unknown number would give a kind that no code handles. The check takes ambiguous
    // as the highest value; a kind added after it is refused until this bound moves along.
    if (kind < 0 || kind > static_cast<int>(SuspectKind::ambiguous)) {
        throw SessionRecordError("unknown suspect kind");
    }
    // at() throws when the key is missing, so "no choice" has to be an explicit null.
    const ordered_json& resolvedChoice = object.at("resolvedChoice");
    return SuspectStrip{
        .questionIndex = object.at("questionIndex").get<int>(),
        .patch = QByteArray::fromBase64(QByteArray::fromStdString(object.at("patch").get<std::string>())),
        .resolvedChoice = resolvedChoice.is_null() ? Choice() : Choice(resolvedChoice.get<int>()),
        .resolved = object.at("resolved").get<bool>(),
        .kind = static_cast<SuspectKind>(kind),
        .choices = numbersOf<int>(object.at("choices")),
        .levels = numbersOf<double>(object.at("levels"))};
}

// Sections are told apart by sectionIndex as well as by their place in the list; both survive,
// since listRecord() keeps the order.
ordered_json sectionRecord(const OmrSectionResult& section) {
    return {{"sectionIndex", section.sectionIndex},
            {"name", utf8(section.name)},
            {"questionCount", section.questionCount},
            {"choiceCount", section.choiceCount},
            {"detectedChoices", choices(section.detectedChoices)}};
}

OmrSectionResult sectionOf(const ordered_json& object) {
    return OmrSectionResult{.sectionIndex = object.at("sectionIndex").get<int>(),
                            .name = textOf(object.at("name")),
                            .questionCount = object.at("questionCount").get<int>(),
                            .choiceCount = object.at("choiceCount").get<int>(),
                            .detectedChoices = choicesOf(object.at("detectedChoices"))};
}

// The suspect columns are a plain list of numbers, written even when empty, because fieldOf()
// demands the key.
ordered_json fieldRecord(const OmrDetectedField& field) {
    return {{"kind", utf8(field.kind)},
            {"label", utf8(field.label)},
            {"value", utf8(field.value)},
            {"columns", field.columns},
            {"rows", field.rows},
            {"markedCount", field.markedCount},
            {"suspectColumns", numbers(field.suspectColumns)}};
}

OmrDetectedField fieldOf(const ordered_json& object) {
    return OmrDetectedField{.kind = textOf(object.at("kind")),
                            .label = textOf(object.at("label")),
                            .value = textOf(object.at("value")),
                            .columns = object.at("columns").get<int>(),
                            .rows = object.at("rows").get<int>(),
                            .markedCount = object.at("markedCount").get<int>(),
                            .suspectColumns = numbersOf<int>(object.at("suspectColumns"))};
}

// Applies the encoder to each element in order; an empty list gives [] and not null, which
// listOf() would refuse.
template <typename T, typename Encode>
ordered_json listRecord(const QList<T>& list, Encode encode) {
    ordered_json array = ordered_json::array();
    for (const T& value : list) {
        array.push_back(encode(value));
    }
    return array;
}

// The element type follows from what the decoder returns; decltype does not run the call, so
// passing the whole array there is harmless. An exception from one entry abandons the whole list.
template <typename Decode>
auto listOf(const ordered_json& array, Decode decode) {
    if (!array.is_array()) {
        throw SessionRecordError("not a list");
    }
    QList<decltype(decode(array))> list;
    for (const ordered_json& entry : array) {
        list.append(decode(entry));
    }
    return list;
}

// Written without indentation. The ordered JSON type keeps the keys in the order they were added,
// so equal values give equal bytes.
QByteArray dumped(const ordered_json& record) {
    return QByteArray::fromStdString(record.dump());
}

// Every nlohmann failure (a missing key, a wrong type, bad JSON) is a damaged record.
template <typename Read>
auto readRecord(const QByteArray& bytes, Read read) {
    try {
        // Parsing and decoding share the try block, so bad syntax and a missing key end alike;
        // empty bytes are a syntax error as well. A SessionRecordError thrown by a decoder is no
        // library exception and passes through unchanged.
        return read(ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size()));
    } catch (const nlohmann::json::exception& failure) {
        throw SessionRecordError(failure.what());
    }
}

} // namespace

QByteArray sessionRecordOf(const ExamTemplate& t) {
    // A braced list whose entries are all pairs starting with a string becomes a JSON object. The
    // penalty goes through real(), as it need not be finite.
    return dumped({{"templateId", utf8(t.templateId)},
                   {"templateTitle", utf8(t.templateTitle)},
                   {"formFamily", static_cast<int>(t.formFamily)},
                   {"questionCount", t.questionCount},
                   {"choiceCount", t.choiceCount},
                   {"paperLabel", utf8(t.paperLabel)},
                   {"answerKey", choices(t.answerKey)},
                   {"wrongsPerPenalty", real(t.wrongsPerPenalty)},
                   {"layoutPath", utf8(t.layoutPath)}});
}

ExamTemplate templateFromSessionRecord(const QByteArray& record) {
    return readRecord(record, [](const ordered_json& o) {
        const int family = o.at("formFamily").get<int>();
        // The family is stored as a number, so it is checked before the cast. kttFiducial serves
        // as the upper bound, and a family added after it needs the bound moved.
        if (family < 0 || family > static_cast<int>(FormFamily::kttFiducial)) {
            throw SessionRecordError("unknown form family");
        }
        // Designated initializers must follow the order in which the struct declares its fields,
        // so a new field goes in at its declared place.
        return ExamTemplate{.templateId = textOf(o.at("templateId")),
                            .templateTitle = textOf(o.at("templateTitle")),
                            .formFamily = static_cast<FormFamily>(family),
                            .questionCount = o.at("questionCount").get<int>(),
                            .choiceCount = o.at("choiceCount").get<int>(),
                            .paperLabel = textOf(o.at("paperLabel")),
                            .answerKey = choicesOf(o.at("answerKey")),
                            .wrongsPerPenalty = realOf(o.at("wrongsPerPenalty")),
                            // Templates stored before a layout file could be named have none.
                            .layoutPath = o.contains("layoutPath") ? textOf(o.at("layoutPath")) : QString()};
    });
}

QByteArray sessionRecordOf(const OmrSheetResult& r) {
    // The net score uses real() because it can be infinite. Missing paper corners are written as
    // null, which keeps them apart from an empty list.
    return dumped({{"id", utf8(r.id)},
                   {"studentNumber", utf8(r.studentNumber)},
                   {"studentName", utf8(r.studentName)},
                   {"booklet", utf8(r.booklet)},
                   {"correctCount", r.correctCount},
                   {"wrongCount", r.wrongCount},
                   {"blankCount", r.blankCount},
                   {"netScore", real(r.netScore)},
                   {"processingMs", r.processingMs},
                   {"suspectStrips", listRecord(r.suspectStrips, stripRecord)},
                   {"synced", r.synced},
                   {"imagePath", utf8(r.imagePath)},
                   {"flatImagePath", optionalText(r.flatImagePath)},
                   {"overlayImagePath", optionalText(r.overlayImagePath)},
                   {"sections", listRecord(r.sections, sectionRecord)},
                   {"detectedChoices", choices(r.detectedChoices)},
                   {"answerKey", choices(r.answerKey)},
                   {"choiceCount", r.choiceCount},
                   {"engineNote", utf8(r.engineNote)},
                   {"paperCorners", r.paperCorners ? numbers(*r.paperCorners) : ordered_json(nullptr)},
                   {"cornersSource", optionalText(r.cornersSource)},
                   {"tcKimlikNo", optionalText(r.tcKimlikNo)},
                   {"qrCode", optionalText(r.qrCode)},
                   {"detectedFields", listRecord(r.detectedFields, fieldRecord)}});
}

// Unlike the template's layoutPath, the fields here are all demanded with at(). A field added
// later would have to be optional in the same way, or results stored before it would count as
// damaged.
OmrSheetResult resultFromSessionRecord(const QByteArray& record) {
    return readRecord(record, [](const ordered_json& o) {
        // Fetched once because it is looked at twice: null means no corners, and anything else
        // must be a list of numbers.
        const ordered_json& corners = o.at("paperCorners");
        return OmrSheetResult{.id = textOf(o.at("id")),
                              .studentNumber = textOf(o.at("studentNumber")),
                              .studentName = textOf(o.at("studentName")),
                              .booklet = textOf(o.at("booklet")),
                              .correctCount = o.at("correctCount").get<int>(),
                              .wrongCount = o.at("wrongCount").get<int>(),
                              .blankCount = o.at("blankCount").get<int>(),
                              .netScore = realOf(o.at("netScore")),
                              .processingMs = o.at("processingMs").get<int>(),
                              .suspectStrips = listOf(o.at("suspectStrips"), stripOf),
                              .synced = o.at("synced").get<bool>(),
                              .imagePath = textOf(o.at("imagePath")),
                              .flatImagePath = optionalTextOf(o.at("flatImagePath")),
                              .overlayImagePath = optionalTextOf(o.at("overlayImagePath")),
                              .sections = listOf(o.at("sections"), sectionOf),
                              .detectedChoices = choicesOf(o.at("detectedChoices")),
                              .answerKey = choicesOf(o.at("answerKey")),
                              .choiceCount = o.at("choiceCount").get<int>(),
                              .engineNote = textOf(o.at("engineNote")),
                              .paperCorners = corners.is_null() ? std::optional<QList<double>>()
                                                                : numbersOf<double>(corners),
                              .cornersSource = optionalTextOf(o.at("cornersSource")),
                              .tcKimlikNo = optionalTextOf(o.at("tcKimlikNo")),
                              .qrCode = optionalTextOf(o.at("qrCode")),
                              .detectedFields = listOf(o.at("detectedFields"), fieldOf)};
    });
}
