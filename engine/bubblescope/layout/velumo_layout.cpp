/*
 * Converts the engine's own layout JSON, in millimetres, into a SheetLayout or a Turkish message.
 * velumoLayout checks units and page, lets answerBlocks sort the questions into their printed
 * blocks, then has addGrid append one block and one identity value for each identity grid.
 * Question numbers are 0-based in the JSON and 1-based in the layout.
 */
#include "bubblescope/layout/velumo_layout.h"

#include <cmath>

namespace bubblescope {
namespace {

using json = nlohmann::json;

// Gives nullopt alike for a missing key, a value that is no finite number and a parent that is not
// an object, so callers can pass a null page or bubble without testing it first.
std::optional<float> number(const json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_number()) {
        return std::nullopt;
    }
    const double v = object[key].get<double>();
    return std::isfinite(v) ? std::optional<float>(static_cast<float>(v)) : std::nullopt;
}

// The JSON gives a radius, the layout a box, so both sides are 2r. A missing label leaves the
// value empty, which answerBlocks replaces with a letter and addGrid keeps.
std::optional<LayoutBubble> bubbleOf(const json& b) {
    const auto x = number(b, "x"), y = number(b, "y"), r = number(b, "r");
    if (!x || !y || !r || !(*r > 0)) {
        return std::nullopt;
    }
    const std::string label =
        b.contains("label") && b["label"].is_string() ? b["label"].get<std::string>() : "";
    return LayoutBubble{cv::Point2f(*x, *y), cv::Size2f(2 * *r, 2 * *r), label};
}

// Compares with the word kindWord gives for each kind, so the spelling is not repeated here. A new
// kind must be added to this list before its grids can be read.
std::optional<identity::IdentityKind> kindOf(const std::string& word) {
    for (const auto kind : {identity::IdentityKind::studentNumber, identity::IdentityKind::studentName,
                            identity::IdentityKind::booklet, identity::IdentityKind::tcKimlikNo}) {
        if (word == identity::kindWord(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

// Each printed block's questions, in order; a question no block names gets a block of its own.
std::variant<std::vector<LayoutBlock>, std::string> answerBlocks(const json& questions, const json& blocks) {
    std::vector<LayoutField> fields;
    for (const auto& q : questions) {
        const auto index = number(q, "index");
        if (!index || *index < 0 || !q.contains("bubbles") || !q["bubbles"].is_array()) {
            return std::string("Form tanımında bir sorunun numarası ya da baloncukları eksik.");
        }
        LayoutField field;
        field.question = static_cast<int>(*index) + 1;
        field.label = "q" + std::to_string(field.question);
        for (const auto& b : q["bubbles"]) {
            const auto bubble = bubbleOf(b);
            if (!bubble) {
                return "Form tanımında " + std::to_string(field.question) + ". sorunun baloncuğu geçersiz.";
            }
            field.bubbles.push_back(*bubble);
            // The bubble is already in the list, so its index is size - 1: the second bubble
            // without a label becomes "B".
            if (field.bubbles.back().value.empty()) {
                field.bubbles.back().value =
                    std::string(1, static_cast<char>('A' + field.bubbles.size() - 1));
            }
        }
        fields.push_back(std::move(field));
    }
    std::vector<LayoutBlock> out;
    // Marks the questions a block has claimed. Where two blocks overlap, the earlier one keeps the
    // question, so no question number is put out twice by the grouping.
    std::vector<char> used(fields.size(), 0);
    for (const auto& b : blocks.is_array() ? blocks : json::array()) {
        const auto first = number(b, "firstQuestion"), rows = number(b, "rows");
        if (!first || !rows) {
            return std::string("Form tanımında bir cevap bloğunun ilk sorusu ya da satır sayısı eksik.");
        }
        LayoutBlock block;
        // firstQuestion is 0-based: 20 with 10 rows is named "Sorular 21-30" and claims the
        // indices 20 to 29.
        block.name = "Sorular " + std::to_string(static_cast<int>(*first) + 1) + "-" +
                     std::to_string(static_cast<int>(*first + *rows));
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int q = fields[i].question - 1;
            if (!used[i] && q >= static_cast<int>(*first) && q < static_cast<int>(*first + *rows)) {
                block.fields.push_back(fields[i]);
                used[i] = 1;
            }
        }
        // A block that claimed no question is dropped, because layoutProblem refuses a layout with
        // an empty block.
        if (!block.fields.empty()) {
            out.push_back(std::move(block));
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!used[i]) {
            out.push_back({fields[i].label, {fields[i]}});
        }
    }
    return out;
}

// One block per identity grid, one field per column, and the identity value joining its columns.
std::optional<std::string> addGrid(const json& g, SheetLayout& layout) {
    const std::string word = g.contains("kind") && g["kind"].is_string() ? g["kind"].get<std::string>() : "";
    const auto kind = kindOf(word);
    if (!kind) {
        return "Form tanımında bilinmeyen kimlik alanı: " + word;
    }
    if (!g.contains("bubbles") || !g["bubbles"].is_array()) {
        return "Form tanımında \"" + word + "\" alanının baloncukları eksik.";
    }
    LayoutBlock block;
    block.name = word;
    // The column labels are filled in below; `blank` keeps its default, so an unmarked column
    // reads as a space.
    LayoutIdentity id{
        *kind, g.contains("label") && g["label"].is_string() ? g["label"].get<std::string>() : "", {}};
    int column = 0;
    for (const auto& c : g["bubbles"]) {
        LayoutField field;
        // Columns are numbered from 1, and the same label goes into the field and the identity
        // value, which is how the two are tied together.
        field.label = word + std::to_string(++column);
        // A column that is not a list becomes a field without bubbles, which layoutProblem then
        // reports.
        for (const auto& b : c.is_array() ? c : json::array()) {
            const auto bubble = bubbleOf(b);
            if (!bubble) {
                return "Form tanımında \"" + word + "\" alanının baloncuğu geçersiz.";
            }
            field.bubbles.push_back(*bubble);
        }
        id.fieldLabels.push_back(field.label);
        block.fields.push_back(std::move(field));
    }
    // The layout is touched only after the whole grid was read, so a failed grid leaves no
    // half-filled block behind.
    layout.blocks.push_back(std::move(block));
    layout.identities.push_back(std::move(id));
    return std::nullopt;
}

} // namespace

bool isVelumoLayout(const json& object) {
    return object.is_object() && object.contains("format") && object["format"] == kVelumoLayoutFormat;
}

std::variant<SheetLayout, std::string> velumoLayout(const json& t) {
    SheetLayout layout;
    layout.format = kVelumoLayoutFormat;
    layout.ringBubbles = true;
    if (!t.contains("units") || t["units"] != "mm") {
        return std::string("Form tanımının birimi milimetre (\"units\": \"mm\") olmalı.");
    }
    const json page = t.value("page", json());
    const auto width = number(page, "width"), height = number(page, "height");
    if (!width || !height) {
        return std::string("Form tanımında sayfa ölçüleri eksik.");
    }
    layout.page = cv::Size2f(*width, *height);
    if (!t.contains("questions") || !t["questions"].is_array()) {
        return std::string("Form tanımında soru listesi (questions) yok.");
    }
    // Without "blocks" the null default leaves each question in a block of its own.
    auto blocks = answerBlocks(t["questions"], t.value("blocks", json()));
    if (auto* error = std::get_if<std::string>(&blocks)) {
        return *error;
    }
    // This assignment replaces the whole list, so it must come before addGrid appends the identity
    // blocks.
    layout.blocks = std::move(std::get<std::vector<LayoutBlock>>(blocks));
    for (const auto& g : t.value("grids", json::array())) {
        if (auto error = addGrid(g, layout)) {
            return *error;
        }
    }
    return layout;
}

} // namespace bubblescope
