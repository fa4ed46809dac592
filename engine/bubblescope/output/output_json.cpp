/*
 * Builds the JSON objects for a full read, a detection, a sheet without a form and an error. Each
 * builder sets `status` first and copies its inputs under fixed keys, while small helpers give
 * choices, corners and levels the same shape wherever they appear. No state is kept between calls,
 * and nothing here checks that the image paths exist.
 */
#include "bubblescope/output/output_json.h"

#include <cmath>

namespace bubblescope {
namespace {

// A question without an answer becomes null, which keeps it distinct from choice 0.
Json choiceJson(const std::optional<int>& choice) {
    return choice ? Json(*choice) : Json(nullptr);
}

// Unanswered questions keep their place as null, so a position in the list still matches the
// position in `choices`.
Json choicesJson(const std::vector<std::optional<int>>& choices) {
    Json list = Json::array();
    for (const auto& c : choices) {
        list.push_back(choiceJson(c));
    }
    return list;
}

// Levels are shown to people, three decimals are plenty; corners keep five, as the application writes.
double rounded(double v, double scale = 1000.0) {
    // At the default scale 0.12345 becomes 123.45, rounds to 123 and gives 0.123; at 1e5, 0.123456
    // becomes 12345.6 and gives 0.12346.
    return std::round(v * scale) / scale;
}

} // namespace

// `faintSecond` is written as "suspect". `none` shares the word of `ambiguous`, so the result is
// never null, but the caller must leave out questions that are not suspects.
const char* suspectKindWord(SuspectKind kind) {
    switch (kind) {
    case SuspectKind::doubleMark:
        return "double";
    case SuspectKind::faintSecond:
        return "suspect";
    case SuspectKind::ambiguous:
    case SuspectKind::none:
        break;
    }
    return "ambiguous";
}

Json cornersJson(const Quad& fractions) {
    Json list = Json::array();
    for (const auto& p : fractions) {
        list.push_back(Json::array({rounded(p.x, 1e5), rounded(p.y, 1e5)}));
    }
    return list;
}

Json errorJson(const std::string& message) {
    Json j;
    j["status"] = "error";
    j["message"] = message;
    return j;
}

// Unlike an error, this answer still carries the images, the corners and the time taken, but it
// has no sections, answers or suspects.
Json noFormJson(const std::string& message, const std::string& flatPath, const std::string& overlayPath,
                const PaperLocation& paper, long long processingMs) {
    Json j;
    j["status"] = kNoFormStatus;
    j["message"] = message;
    j["flatImagePath"] = flatPath;
    j["overlayImagePath"] = overlayPath;
    j["paperCorners"] = cornersJson(paper.fractions);
    j["cornersSource"] = cornersSourceWord(paper.source);
    j["processingMs"] = processingMs;
    j["engineNote"] = kEngineNote;
    return j;
}

Json detectJson(cv::Size previewSize, const std::string& previewPath, const std::string& flatPath,
                const PaperLocation& paper) {
    Json j;
    j["status"] = "ok";
    j["previewSize"] = Json::array({previewSize.width, previewSize.height});
    j["sourcePreviewPath"] = previewPath;
    j["flatImagePath"] = flatPath;
    j["paperCorners"] = cornersJson(paper.fractions);
    j["cornersSource"] = cornersSourceWord(paper.source);
    j["engineNote"] = kEngineNote;
    return j;
}

Json readJson(const AnswerReading& reading, const identity::IdentityReading& identity,
              const std::string& flatPath, const std::string& overlayPath, const PaperLocation& paper,
              long long processingMs, const std::string& warning) {
    Json j;
    j["status"] = "ok";
    // The `message` key exists only when there is a warning, and `status` stays "ok" beside it, so
    // a message alone does not mean failure.
    if (!warning.empty()) {
        j["message"] = warning;
    }
    j["flatImagePath"] = flatPath;
    j["overlayImagePath"] = overlayPath;
    j["paperCorners"] = cornersJson(paper.fractions);
    j["cornersSource"] = cornersSourceWord(paper.source);
    j["processingMs"] = processingMs;
    Json sections = Json::array();
    for (const auto& s : reading.sections) {
        Json o;
        o["sectionIndex"] = s.index;
        o["name"] = s.name;
        o["questionCount"] = s.questionCount;
        o["choiceCount"] = s.choiceCount;
        o["detectedChoices"] = choicesJson(s.choices);
        sections.push_back(std::move(o));
    }
    j["sections"] = std::move(sections);
    // The answers appear twice: above, split by section, and here as the reading's own single
    // list. The two are copied separately, without a check that they agree.
    j["detectedChoices"] = choicesJson(reading.detectedChoices);
    Json suspects = Json::array();
    for (const auto& s : reading.suspects) {
        Json o;
        o["questionIndex"] = s.questionIndex;
        o["kind"] = suspectKindWord(s.kind);
        o["choices"] = s.choices;
        Json levels = Json::array();
        for (double v : s.levels) {
            levels.push_back(rounded(v));
        }
        o["levels"] = std::move(levels);
        suspects.push_back(std::move(o));
    }
    j["suspects"] = std::move(suspects);
    // The identity keys go straight into the top-level object, beside the answers, so a new key
    // here must not reuse one of their names.
    identity::writeIdentityKeys(j, identity);
    j["engineNote"] = kEngineNote;
    return j;
}

} // namespace bubblescope
