/*
 * Turns each bubble grid of an answer reading into a grid of mark levels, row by row, and collects
 * the bounds of the answer blocks. One paper level, built from the largest bubble diameter, serves
 * all grids.
 */
#include "engine_grids.h"

#include <algorithm>

namespace identity_test {

EngineGrids identityGridsOf(const cv::Mat& flatGrey, const bubblescope::AnswerReading& reading,
                            const bubblescope::EngineOptions& options) {
    EngineGrids out;
    float diameter = 0;
    for (const auto& g : reading.grids) {
        diameter = std::max(diameter, g.diameter);
    }
    // Without a usable diameter, 2% of the image width stands in: 32 pixels at a width of 1600.
    const bubblescope::PaperLevel paper(flatGrey, diameter > 0 ? diameter : 0.02f * flatGrey.cols);
    for (const auto& g : reading.grids) {
        std::vector<double> levels;
        for (int r = 0; r < g.rows; ++r) {
            for (int c = 0; c < g.cols; ++c) {
                const double d =
                    bubblescope::bubbleDarkness(flatGrey, paper, g.at(r, c), g.diameter, options.marks);
                levels.push_back(reading.scale.level(d));
            }
        }
        auto grid =
            bubblescope::identity::gridFromLevels(g.rows, g.cols, std::move(levels), g.bounds(),
                                                  options.marks.clearLevel, options.marks.partialLevel);
        grid.centres = g.centres;
        out.grids.push_back(std::move(grid));
    }
    // Blocks are indices into reading.grids, so an answer block appears both among the grids and
    // as a box.
    for (int b : reading.layout.blocks) {
        out.answerBoxes.push_back(reading.grids[static_cast<std::size_t>(b)].bounds());
    }
    return out;
}

} // namespace identity_test
