#pragma once
// The engine's public API over one decoded image: where the paper is, and what is marked on it.

#include "bubblescope/grids/answer_layout.h"
#include "bubblescope/grids/bubble_grid.h"
#include "bubblescope/engine_options.h"
#include "bubblescope/paper/flatten.h"
#include "bubblescope/marks/mark_reading.h"
#include "bubblescope/paper/quad.h"

#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

namespace bubblescope {

enum class CornersSource { automatic, manual, none };
const char* cornersSourceWord(CornersSource source); // "auto", "manual", "none"

struct PaperLocation {
    Quad pixels;    // in the searched image
    Quad fractions; // the same corners as fractions of its width and height
    CornersSource source = CornersSource::none;
};

// Given corners (fractions, any order) win; otherwise the paper is searched; otherwise the full frame.
PaperLocation locatePaper(const cv::Mat& grey, const std::optional<Quad>& manualFractions,
                          const EngineOptions& options);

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

// Layout-free reading of the flat grey sheet given only the question and choice counts.
AnswerReading readAnswers(const cv::Mat& flatGrey, int questionCount, int choiceCount,
                          const EngineOptions& options);
// The same, with the paper levels of `levels.grey()` shared with the sheet's other readings.
AnswerReading readAnswers(PaperLevels& levels, int questionCount, int choiceCount,
                          const EngineOptions& options);

// The paper level a reading measures its bubbles against: by its largest answer bubble, else by a
// bubble of a fiftieth of the sheet's width where it found none.
const PaperLevel& paperLevelFor(PaperLevels& levels, float largestDiameter);

// The flat sheet with every answer bubble circled by state and every grid outlined (BGR).
cv::Mat drawOverlay(const cv::Mat& flat, const AnswerReading& reading);

} // namespace bubblescope
