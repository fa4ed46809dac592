/*
 * Builds the JSON object that records the ground truth of one generated sheet. It reads the form
 * layout, the student's plan and the capture through the caller's input and gathers them into one
 * ordered object, so keys come out in the order they are assigned here. Small helpers turn absent
 * text into null and round the corner positions. No state is kept between calls, and the result is
 * only returned, not written to disk.
 */
#include "truth_json.h"

#include <cmath>

namespace sheetsynth {
namespace {

using json = nlohmann::ordered_json;

json optionalText(const std::optional<std::string>& v) {
    return v ? json(*v) : json(nullptr);
}

// Keeps five decimals: 0.1234567 is scaled to 12345.67, rounded to 12346 and returned as 0.12346.
double frac(double v) {
    return std::round(v * 1e5) / 1e5;
}

} // namespace

json truthJson(const TruthInput& in) {
    // These pointers default to null and are dereferenced straight away, so the caller must set
    // all three.
    const auto& layout = *in.layout;
    const auto& plan = *in.plan;
    const auto& capture = *in.capture;
    json t;
    t["format"] = "velumo-sheet-truth";
    t["version"] = kTruthVersion;
    t["image"] = in.imageName;
    t["kind"] = captureKindName(in.kind);
    t["seed"] = in.seed;
    t["index"] = in.index;

    json sections = json::array();
    for (const auto& s : layout.sections)
        sections.push_back(
            {{"name", s.name}, {"firstQuestion", s.firstQuestion}, {"questionCount", s.questionCount}});
    t["template"] = {{"templateId", layout.definition.templateId},
                     {"title", layout.definition.title},
                     {"formFamily", forms::familyName(layout.definition.family)},
                     {"questionCount", layout.definition.questionCount},
                     {"choiceCount", layout.definition.choiceCount},
                     {"layoutVersion", layout.layoutVersion},
                     {"sections", sections}};
    // What a reader is told: --questions and --choices.
    t["questions"] = int(plan.questions.size());
    t["choices"] = layout.definition.choiceCount;

    json answers = json::array();
    // Question numbers become 1-based here, while choice and marked keep the plan's own numbering.
    for (const auto& q : plan.questions)
        answers.push_back({{"question", q.question + 1},
                           {"choice", q.choice ? json(*q.choice) : json(nullptr)},
                           {"mustReview", q.mustReview},
                           {"situation", situationName(q.situation)},
                           {"marked", q.markedChoices}});
    t["answers"] = answers;

    json fields = json::array();
    // Indexed by the numeric value of GridKind, so those values must stay within 0 to 3. A kind
    // the plan lacks stays empty and ends up as null; if a kind came twice, the last would win.
    std::optional<std::string> byKind[4];
    for (const auto& f : plan.fields) {
        // Counts columns with ink, not single marks: {3}, {} and {1, 7} give 2.
        int marked = 0;
        for (const auto& column : f.marked)
            marked += column.empty() ? 0 : 1;
        fields.push_back({{"kind", forms::gridKindName(f.kind)},
                          {"label", f.label},
                          {"value", optionalText(f.value)},
                          {"columns", f.columns},
                          {"rows", f.rows},
                          {"markedCount", marked},
                          {"suspectColumns", f.suspectColumns},
                          {"intended", optionalText(f.intended)},
                          {"marks", f.marked}});
        byKind[int(f.kind)] = f.value;
    }
    t["studentNumber"] = optionalText(byKind[int(forms::GridKind::studentNumber)]);
    t["studentName"] = optionalText(byKind[int(forms::GridKind::studentName)]);
    t["booklet"] = optionalText(byKind[int(forms::GridKind::booklet)]);
    t["tcKimlikNo"] = optionalText(byKind[int(forms::GridKind::tcKimlikNo)]);
    t["tcKimlikValid"] = plan.tcKimlikValid ? json(*plan.tcKimlikValid) : json(nullptr);
    t["fields"] = fields;
    t["qrCode"] = layout.qrText;

    // Corners are divided by the image size, so x = 620 in an image 2480 wide becomes 0.25;
    // neither side may be zero.
    const int w = capture.image.cols, h = capture.image.rows;
    t["imageSize"] = {w, h};
    json corners = json::array();
    for (const auto& p : capture.corners)
        corners.push_back({frac(p.x / w), frac(p.y / h)});
    t["paperCorners"] = corners;
    t["instrument"] = {{"tool", plan.instrument == Instrument::pencil ? "pencil" : "pen"},
                       {"ink", plan.instrument == Instrument::pencil ? "graphite"
                               : plan.blueInk                        ? "blue"
                                                                     : "black"},
                       {"pressure", std::round(plan.pressure * 1000) / 1000}};
    t["strayMarks"] = int(plan.strays.size());
    t["conditions"] = capture.conditions;
    return t;
}

} // namespace sheetsynth
