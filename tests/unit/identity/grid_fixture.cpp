/*
 * Builds synthetic grid readings for tests from lists of marked rows per column. Text goes through
 * columnsFor to become such columns, and gridOf turns them into levels and then a GridReading.
 */
#include "grid_fixture.h"

#include <algorithm>
#include <stdexcept>

namespace identity_test {

using bubblescope::identity::GridReading;

GridReading gridOf(int rows, const std::vector<Column>& columns, cv::Rect2f box) {
    const int cols = static_cast<int>(columns.size());
    // Levels are stored row by row: row 2, column 1 of a three-column grid is index 7. Empty cells
    // get 0.05, below the partial threshold of 0.30; faint marks get 0.40, between it and the
    // clear threshold of 0.58. Row numbers must be below rows.
    std::vector<double> levels(static_cast<std::size_t>(rows * cols), 0.05);
    for (int c = 0; c < cols; ++c) {
        for (int r : columns[static_cast<std::size_t>(c)].faint) {
            levels[static_cast<std::size_t>(r * cols + c)] = 0.40;
        }
        // Written after the faint marks, so a row listed in both counts as clear.
        for (int r : columns[static_cast<std::size_t>(c)].clear) {
            levels[static_cast<std::size_t>(r * cols + c)] = 0.95;
        }
    }
    return bubblescope::identity::gridFromLevels(rows, cols, std::move(levels), box, 0.58, 0.30);
}

std::vector<Column> columnsFor(const std::string& text, const std::vector<std::string>& symbols) {
    std::vector<Column> columns;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            columns.push_back({});
            ++i;
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the UTF-8 character: Ş starts with 0xC5 and takes two
        // bytes.
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string ch = text.substr(i, n);
        const auto at = std::find(symbols.begin(), symbols.end(), ch);
        if (at == symbols.end()) {
            // An unknown character would otherwise yield a row one past the last symbol.
            throw std::invalid_argument("no such symbol: " + ch);
        }
        columns.push_back({{static_cast<int>(at - symbols.begin())}, {}});
        i += n;
    }
    return columns;
}

GridReading blankGrid(int rows, int cols, cv::Rect2f box) {
    return gridOf(rows, std::vector<Column>(static_cast<std::size_t>(cols)), box);
}

} // namespace identity_test
