#pragma once
// Small identity grids described column by column, as a student would fill them.

#include "identity/grid_reading.h"

#include <string>
#include <vector>

namespace identity_test {

struct Column {
    std::vector<int> clear; // rows filled firmly
    std::vector<int> faint; // rows filled lightly or erased
};

// `columns` of `rows` cells; clear marks at level 0.95, faint at 0.40, the rest at 0.05; decided
// with the engine's default thresholds (0.58 clear, 0.30 partial).
bubblescope::identity::GridReading gridOf(int rows, const std::vector<Column>& columns,
                                          cv::Rect2f box = {0, 0, 100, 100});

// One clear mark per character: the character's row in `symbols`, " " for a blank column.
std::vector<Column> columnsFor(const std::string& text, const std::vector<std::string>& symbols);

// A grid of the given shape with nothing marked, at `box`.
bubblescope::identity::GridReading blankGrid(int rows, int cols, cv::Rect2f box);

} // namespace identity_test
