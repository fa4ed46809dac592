#pragma once
// The layout-free reading of a flat sheet: its bubbles found, grouped into grids and answer blocks,
// and decided, given only the exam's question and choice counts.

#include "bubblescope/engine_options.h"
#include "bubblescope/marks/marks.h"

#include <opencv2/core.hpp>

namespace bubblescope {

// Layout-free reading of the flat grey sheet given only the question and choice counts.
AnswerReading readAnswers(const cv::Mat& flatGrey, int questionCount, int choiceCount,
                          const EngineOptions& options);
// The same, with the paper levels of `levels.grey()` shared with the sheet's other readings.
AnswerReading readAnswers(PaperLevels& levels, int questionCount, int choiceCount,
                          const EngineOptions& options);

// The paper level a reading measures its bubbles against: by its largest answer bubble, else by a
// bubble of a fiftieth of the sheet's width where it found none.
const PaperLevel& paperLevelFor(PaperLevels& levels, float largestDiameter);

} // namespace bubblescope
