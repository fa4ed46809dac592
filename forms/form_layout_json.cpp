/*
 * Converts a computed layout into one JSON object, copying its values without checking or
 * recomputing them. Lengths pass through mm, by way of rect and bubble for shapes, while counts
 * and indices are written as they are. The ordered JSON type keeps insertion order, so the order
 * of the statements is the order of the keys in the output.
 */
#include "forms/form_layout_json.h"

#include <cmath>

namespace forms {
namespace {

using json = nlohmann::ordered_json;

// Rounding to three decimals also hides floating-point noise: the second answer row, 159 + 25.4 /
// 6, is written as 163.233.
double mm(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

json rect(const RectMm& r) {
    return json{{"x", mm(r.x)}, {"y", mm(r.y)}, {"w", mm(r.w)}, {"h", mm(r.h)}};
}

json bubble(const Bubble& b) {
    return json{{"x", mm(b.x)}, {"y", mm(b.y)}, {"r", mm(b.r)}, {"label", b.label}};
}

} // namespace

json layoutToJson(const FormLayout& layout) {
    json out;
    out["format"] = "velumo-form-layout";
    out["layoutVersion"] = layout.layoutVersion;
    out["units"] = "mm";
    out["templateId"] = layout.definition.templateId;
    out["title"] = layout.definition.title;
    out["formFamily"] = familyName(layout.definition.family);
    out["questionCount"] = layout.definition.questionCount;
    out["choiceCount"] = layout.definition.choiceCount;
    out["page"] = {{"width", mm(layout.pageWidthMm)}, {"height", mm(layout.pageHeightMm)}};
    json qr = rect(layout.qr);
    qr["text"] = layout.qrText;
    out["qr"] = qr;
    // The empty array is set first so that a family without corner marks writes [] and not null.
    out["cornerMarks"] = json::array();
    for (const auto& r : layout.cornerMarks)
        out["cornerMarks"].push_back(rect(r));
    // The key is present for the timing families too, with null as its value.
    out["orientationMark"] = layout.orientationMark ? rect(*layout.orientationMark) : json(nullptr);
    out["timingMarks"] = json::array();
    for (const auto& r : layout.timingMarks)
        out["timingMarks"].push_back(rect(r));
    out["sections"] = json::array();
    for (const auto& s : layout.sections)
        out["sections"].push_back(
            {{"name", s.name}, {"firstQuestion", s.firstQuestion}, {"questionCount", s.questionCount}});
    out["blocks"] = json::array();
    for (const auto& b : layout.blocks)
        out["blocks"].push_back({{"sectionIndex", b.sectionIndex},
                                 {"firstQuestion", b.firstQuestion},
                                 {"rows", b.rows},
                                 {"frame", rect(b.frame)}});
    out["questions"] = json::array();
    // The position of the printed number is not exported, and index starts at 0.
    for (const auto& q : layout.questions) {
        json bubbles = json::array();
        for (const auto& b : q.bubbles)
            bubbles.push_back(bubble(b));
        out["questions"].push_back(
            {{"index", q.index}, {"sectionIndex", q.sectionIndex}, {"bubbles", bubbles}});
    }
    out["grids"] = json::array();
    for (const auto& g : layout.grids) {
        json columns = json::array();
        // Keeps the nesting of g.bubbles, column first and then row; the booklet grid gives one
        // inner array with its five bubbles.
        for (const auto& column : g.bubbles) {
            json c = json::array();
            for (const auto& b : column)
                c.push_back(bubble(b));
            columns.push_back(c);
        }
        out["grids"].push_back({{"kind", gridKindName(g.kind)},
                                {"label", g.label},
                                {"columns", g.columns},
                                {"rows", g.rows},
                                {"symbols", g.symbols},
                                {"frame", rect(g.frame)},
                                {"bubbles", columns}});
    }
    return out;
}

} // namespace forms
