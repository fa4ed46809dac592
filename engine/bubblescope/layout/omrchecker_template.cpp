/*
 * Turns a parsed template into a SheetLayout, or into a Turkish sentence about the first thing it
 * cannot read. omrCheckerLayout checks the page and bubble sizes, takes the page-finding steps,
 * then gives each field block to readBlock, which computes bubble centres from the block's origin
 * and gaps. Block labels and custom labels both go through expandFieldLabel, so a range written in
 * either place yields the same field names. identitiesOf matches those names and so runs after the
 * last block. The two keys isOmrCheckerTemplate looks for are read with at(), which throws when
 * one is absent, so that test belongs before the conversion.
 */
#include "bubblescope/layout/omrchecker_template.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>

namespace bubblescope {
namespace {

using json = nlohmann::json;

// The longest range a label may name: more fields than any printed form carries.
constexpr int kMaxRange = 1000;
// The most bubbles a template may describe: a dense A4 form prints a few thousand.
constexpr std::size_t kMaxTemplateBubbles = 50000;

// The values and direction of one block while it is read: filled from the field type first, then
// overwritten by what the block states itself. When vertical is true, the bubbles of one field run
// down the page and its fields run across.
struct TypeDefaults {
    std::vector<std::string> values;
    bool vertical = false;
};

// The field types a template may name instead of its own values and direction.
std::optional<TypeDefaults> builtInType(const std::string& type) {
    if (type == "QTYPE_MCQ4") {
        return TypeDefaults{{"A", "B", "C", "D"}, false};
    }
    if (type == "QTYPE_MCQ5") {
        return TypeDefaults{{"A", "B", "C", "D", "E"}, false};
    }
    if (type == "QTYPE_INT") {
        return TypeDefaults{{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, true};
    }
    // Bubbles are placed in the order of this list, so "0" stands at the far end of the column,
    // nine gaps after "1".
    if (type == "QTYPE_INT_FROM_1") {
        return TypeDefaults{{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}, true};
    }
    return std::nullopt;
}

// Absent keys arrive here as a null JSON value, so a missing number and one of the wrong type both
// come back as nullopt.
std::optional<double> number(const json& v) {
    if (!v.is_number()) {
        return std::nullopt;
    }
    const double d = v.get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// [a, b] of two finite numbers.
std::optional<cv::Point2d> pair(const json& v) {
    if (!v.is_array() || v.size() != 2) {
        return std::nullopt;
    }
    const auto a = number(v[0]), b = number(v[1]);
    if (!a || !b) {
        return std::nullopt;
    }
    return cv::Point2d(*a, *b);
}

// "q12" is answer 12; "q5_1", "roll3" are not answers.
int answerNumber(const std::string& label) {
    // Four digits at most keep std::stoi within range. "q0" gives 0, the same result as a label
    // that is no answer.
    static const std::regex q(R"(^[qQ](\d{1,4})$)");
    std::smatch m;
    return std::regex_match(label, m, q) ? std::stoi(m[1]) : 0;
}

// An answer's values are choice letters A, B, C, ... in order, as the sheet JSON letters them.
bool choiceLetters(const std::vector<std::string>& values) {
    // The position decides the letter: A, B, C passes, while B, C fails at once because index 0
    // must hold "A".
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] != std::string(1, static_cast<char>('A' + i))) {
            return false;
        }
    }
    // An empty list runs through the loop without a mismatch, so it has to be turned down here.
    return !values.empty() && values.size() <= 10;
}

// UTF-8 bytes above 127 can be negative as char, and std::tolower is undefined for those, hence
// the unsigned char parameter.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Which identity key a value of this name fills, by the words templates use for it.
std::optional<identity::IdentityKind> identityKindFor(const std::string& name) {
    // The first match wins, so the order of the tests matters: "student_name" holds both "name"
    // and "student" and becomes a name because that test comes before the student number's.
    const std::string n = lower(name);
    const auto has = [&](const char* word) { return n.find(word) != std::string::npos; };
    if (has("tc") && has("kimlik")) {
        return identity::IdentityKind::tcKimlikNo;
    }
    if (has("name") || has("isim") || has("ad_soyad") || has("adsoyad")) {
        return identity::IdentityKind::studentName;
    }
    if (has("booklet") || has("kitap")) {
        return identity::IdentityKind::booklet;
    }
    // "id" and "no" must be the whole name, since as fragments they turn up inside unrelated
    // words.
    if (has("roll") || has("student") || has("ogrenci") || has("number") || n == "id" || n == "no") {
        return identity::IdentityKind::studentNumber;
    }
    return std::nullopt;
}

// Returns the expanded names in the order listed, or a message in which `where` tells the user
// which block or custom label is meant. The order counts: readBlock places fields by it, and an
// identity value is joined in it.
std::variant<std::vector<std::string>, std::string> labelList(const json& v, const std::string& where) {
    if (!v.is_array() || v.empty()) {
        return "Şablonda \"" + where + "\" için alan adları (fieldLabels) eksik.";
    }
    std::vector<std::string> out;
    for (const auto& l : v) {
        if (!l.is_string()) {
            return "Şablonda \"" + where + "\" alan adları metin olmalı.";
        }
        const auto expanded = expandFieldLabel(l.get<std::string>());
        if (expanded.empty()) {
            return "Şablonda geçersiz alan aralığı: " + l.get<std::string>();
        }
        out.insert(out.end(), expanded.begin(), expanded.end());
    }
    return out;
}

// `bubbleSize` comes in as the template's common size and is a copy, so a block with its own
// dimensions does not change the size for the blocks after it.
std::variant<LayoutBlock, std::string> readBlock(const std::string& name, const json& b,
                                                 cv::Point2d bubbleSize) {
    if (!b.is_object()) {
        return "Şablondaki \"" + name + "\" bloğu bir nesne değil.";
    }
    TypeDefaults type;
    if (b.contains("fieldType")) {
        if (!b["fieldType"].is_string() || !builtInType(b["fieldType"].get<std::string>())) {
            return "Şablonda bilinmeyen alan türü: " + b["fieldType"].dump();
        }
        type = *builtInType(b["fieldType"].get<std::string>());
    }
    // The block's own values replace those of the type instead of adding to them, but the type's
    // direction stays: QTYPE_INT with other values still runs vertically unless "direction" says
    // otherwise.
    if (b.contains("bubbleValues")) {
        type.values.clear();
        if (!b["bubbleValues"].is_array()) {
            return "Şablondaki \"" + name + "\" bloğunun değerleri (bubbleValues) liste olmalı.";
        }
        for (const auto& v : b["bubbleValues"]) {
            if (!v.is_string()) {
                return "Şablondaki \"" + name + "\" bloğunun değerleri metin olmalı.";
            }
            type.values.push_back(v.get<std::string>());
        }
    }
    if (b.contains("direction")) {
        // A direction that is not a string becomes an empty one here and is refused by the next
        // test like a misspelled word.
        const std::string d = b["direction"].is_string() ? b["direction"].get<std::string>() : "";
        if (d != "vertical" && d != "horizontal") {
            return "Şablondaki \"" + name + "\" bloğunun yönü (direction) vertical ya da horizontal olmalı.";
        }
        type.vertical = d == "vertical";
    }
    // Checked only now because the values may come from either the type or the block.
    if (type.values.empty()) {
        return "Şablondaki \"" + name + "\" bloğunun türü (fieldType) ya da değerleri (bubbleValues) yok.";
    }
    // The null default makes pair and number return nullopt for a missing key. Both gaps are
    // required, even in a block with a single field or a single bubble.
    const auto origin = pair(b.value("origin", json()));
    const auto bubblesGap = number(b.value("bubblesGap", json()));
    const auto labelsGap = number(b.value("labelsGap", json()));
    if (!origin || !bubblesGap || !labelsGap) {
        return "Şablondaki \"" + name + "\" bloğunda origin, bubblesGap ya da labelsGap eksik.";
    }
    if (b.contains("bubbleDimensions")) {
        const auto own = pair(b["bubbleDimensions"]);
        if (!own) {
            return "Şablondaki \"" + name + "\" bloğunun baloncuk ölçüleri geçersiz.";
        }
        // Only the form of the pair is checked here; layoutProblem is what refuses a width or
        // height that is not above zero.
        bubbleSize = *own;
    }
    auto labels = labelList(b.value("fieldLabels", json()), name);
    if (auto* error = std::get_if<std::string>(&labels)) {
        return *error;
    }
    LayoutBlock block;
    block.name = name;
    const auto& fieldLabels = std::get<std::vector<std::string>>(labels);
    // A field becomes an answer only when its block's values are choice letters and its label is a
    // question number. A column of digits labelled "q5" therefore keeps question 0.
    const bool answers = choiceLetters(type.values);
    for (std::size_t f = 0; f < fieldLabels.size(); ++f) {
        LayoutField field;
        field.label = fieldLabels[f];
        field.question = answers ? answerNumber(field.label) : 0;
        for (std::size_t i = 0; i < type.values.size(); ++i) {
            // With origin (100, 200), bubblesGap 30, labelsGap 40 and 20 x 20 bubbles in a
            // horizontal block, the third bubble of the second field has along = 60 and across =
            // 40: its corner is (160, 240) and its centre (170, 250).
            const double along = *bubblesGap * static_cast<double>(i),
                         across = *labelsGap * static_cast<double>(f);
            const cv::Point2d corner =
                *origin + (type.vertical ? cv::Point2d(across, along) : cv::Point2d(along, across));
            // The template gives top-left corners while LayoutBubble holds centres, so half the
            // bubble's size is added.
            field.bubbles.push_back(
                {cv::Point2f(static_cast<float>(corner.x + bubbleSize.x / 2),
                             static_cast<float>(corner.y + bubbleSize.y / 2)),
                 cv::Size2f(static_cast<float>(bubbleSize.x), static_cast<float>(bubbleSize.y)),
                 type.values[i]});
        }
        block.fields.push_back(std::move(field));
    }
    return block;
}

// Identity values: each custom label that names one, then each field of such a name not already in
// one (a template without custom labels whose roll column is a single field).
std::vector<LayoutIdentity> identitiesOf(const json& custom, const std::vector<LayoutBlock>& blocks) {
    std::vector<LayoutIdentity> out;
    // Field names already joined into a value, so that a digit column of a roll number is not
    // reported again by itself in the second pass.
    std::vector<std::string> taken;
    if (custom.is_object()) {
        for (const auto& [name, parts] : custom.items()) {
            const auto kind = identityKindFor(name);
            auto labels = labelList(parts, name);
            // A custom label that names no identity, or whose parts cannot be read, is passed over
            // without failing the template. Its fields are not marked as taken, so the second pass
            // may still pick them up by their own names.
            if (!kind || !std::holds_alternative<std::vector<std::string>>(labels)) {
                continue;
            }
            LayoutIdentity id{*kind, name, std::get<std::vector<std::string>>(labels), ""};
            taken.insert(taken.end(), id.fieldLabels.begin(), id.fieldLabels.end());
            out.push_back(std::move(id));
        }
    }
    for (const auto& block : blocks) {
        for (const auto& field : block.fields) {
            const auto kind = identityKindFor(field.label);
            if (field.question == 0 && kind &&
                std::find(taken.begin(), taken.end(), field.label) == taken.end()) {
                out.push_back({*kind, field.label, {field.label}, ""});
            }
        }
    }
    return out;
}

} // namespace

// The prefix is matched lazily, which leaves all digits to the first number: "q10..12" splits into
// "q", 10 and 12, where a greedy prefix would take "q1" and leave 0. The numbers are written back
// without padding, so "roll01..03" gives roll1, roll2, roll3.
std::vector<std::string> expandFieldLabel(const std::string& label) {
    static const std::regex range(R"(^(.*?)(\d+)\.\.(\d+)$)");
    std::smatch m;
    if (!std::regex_match(label, m, range)) {
        return {label};
    }
    // Six digits at most keep std::stoi from throwing on a number too large for int.
    if (m[2].length() > 6 || m[3].length() > 6) {
        return {};
    }
    const int from = std::stoi(m[2]), to = std::stoi(m[3]);
    // The difference is one less than the count of fields: "q1..1000" has difference 999 and
    // passes, "q1..1001" is refused.
    if (to < from || to - from >= kMaxRange) {
        return {};
    }
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
        out.push_back(m[1].str() + std::to_string(i));
    }
    return out;
}

// Only the presence of the keys is tested; their types and contents are checked in
// omrCheckerLayout, which can then name the problem.
bool isOmrCheckerTemplate(const json& object) {
    return object.is_object() && object.contains("fieldBlocks") && object.contains("pageDimensions");
}

std::variant<SheetLayout, std::string> omrCheckerLayout(const json& t, const std::string& folder) {
    SheetLayout layout;
    layout.format = "omrchecker-template";
    const auto page = pair(t.at("pageDimensions"));
    const auto bubble = pair(t.value("bubbleDimensions", json()));
    if (!page || !(page->x > 0) || !(page->y > 0)) {
        return std::string("Şablonun sayfa ölçüleri (pageDimensions) geçersiz.");
    }
    if (!bubble || !(bubble->x > 0) || !(bubble->y > 0)) {
        return std::string("Şablonun baloncuk ölçüleri (bubbleDimensions) geçersiz.");
    }
    layout.page = cv::Size2f(static_cast<float>(page->x), static_cast<float>(page->y));
    // Without CropPage the template was made for images that are the page already (a scan).
    layout.findPaper = false;
    const json processors = t.value("preProcessors", json::array());
    // A "preProcessors" entry that is not a list counts as an empty one, and steps that are not
    // objects get an empty name that matches nothing below.
    for (const auto& p : processors.is_array() ? processors : json::array()) {
        const std::string name = p.is_object() ? p.value("name", "") : "";
        const json options = p.is_object() ? p.value("options", json::object()) : json::object();
        if (name == "CropPage") {
            layout.findPaper = true;
        } else if (name == "CropOnMarkers") {
            const std::string picture = options.is_object() ? options.value("relativePath", "") : "";
            const auto ratio =
                options.is_object() ? number(options.value("sheetToMarkerWidthRatio", json())) : std::nullopt;
            if (picture.empty()) {
                return std::string("Şablondaki CropOnMarkers işaret görselini (relativePath) belirtmiyor.");
            }
            // The page must be wider than its marker, so a ratio that is missing or not above 1
            // gives way to 17. The picture's path is resolved against the template's folder.
            layout.markers = LayoutMarkers{(std::filesystem::path(folder) / picture).string(),
                                           ratio && *ratio > 1 ? *ratio : 17.0};
        }
        // Levels, GaussianBlur and the like change the picture, not where the bubbles are.
    }
    if (!t.at("fieldBlocks").is_object() || t.at("fieldBlocks").empty()) {
        return std::string("Şablonda alan bloğu (fieldBlocks) yok.");
    }
    // Counted over the whole template, not per block: five labels of 1000 fields with ten values
    // each make exactly 50000 bubbles and pass, one more field does not.
    std::size_t bubbles = 0;
    // nlohmann::json keeps object keys sorted by default, so blocks come in the order of their
    // names and not as written in the file.
    for (const auto& [name, b] : t.at("fieldBlocks").items()) {
        auto block = readBlock(name, b, *bubble);
        if (auto* error = std::get_if<std::string>(&block)) {
            return *error;
        }
        for (const auto& field : std::get<LayoutBlock>(block).fields) {
            bubbles += field.bubbles.size();
        }
        // Label ranges multiply a few bytes into many bubbles: a template past any printed form's
        // count is refused before it fills the memory.
        if (bubbles > kMaxTemplateBubbles) {
            return "Şablonda çok fazla baloncuk var (en fazla " + std::to_string(kMaxTemplateBubbles) + ").";
        }
        // The block is moved out last, after its bubbles were counted.
        layout.blocks.push_back(std::move(std::get<LayoutBlock>(block)));
    }
    layout.identities = identitiesOf(t.value("customLabels", json()), layout.blocks);
    return layout;
}

} // namespace bubblescope
