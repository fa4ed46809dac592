#pragma once
// What a reading of a sheet's answers returns, layout-free or at a form's printed places: the grids it
// read them from, the answer layout, the sheet's mark scale, one decision per question, the sections
// and the suspects.

#include "bubblescope/grids/grids.h"
#include "bubblescope/marks/mark_reading.h"

#include <optional>
#include <string>
#include <vector>

namespace bubblescope {

struct SectionResult {
    int index = 0;
    std::string name;
    int questionCount = 0;
    int choiceCount = 0;
    std::vector<std::optional<int>> choices;
};

struct Suspect {
    int questionIndex = 0;
    SuspectKind kind = SuspectKind::ambiguous;
    std::vector<int> choices;
    std::vector<double> levels; // one per choice of the question
};

struct AnswerReading {
    std::vector<BubbleGrid> grids; // every grid on the sheet, answers or not
    AnswerLayout layout;
    MarkScale scale;
    std::vector<QuestionDecision> decisions; // one per question
    std::vector<SectionResult> sections;
    std::vector<std::optional<int>> detectedChoices;
    std::vector<Suspect> suspects;
};

} // namespace bubblescope
