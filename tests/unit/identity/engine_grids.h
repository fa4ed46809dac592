#pragma once
// From the engine's reading of a sheet to the identity module's neutral grids: the mapping the
// engine performs before it calls readIdentity.

#include "bubblescope/sheet_reader.h"
#include "identity/grid_classification.h"

#include <vector>

namespace identity_test {

struct EngineGrids {
    std::vector<bubblescope::identity::GridReading> grids; // one per engine grid, same order
    std::vector<cv::Rect2f> answerBoxes;
};

EngineGrids identityGridsOf(const cv::Mat& flatGrey, const bubblescope::AnswerReading& reading,
                            const bubblescope::EngineOptions& options);

} // namespace identity_test
