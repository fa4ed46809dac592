#include "omr_data/sources/mobile_omr/bubble_grid.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves away from zero, as std::round does.
int roundedScale(double factor, int size) {
    return static_cast<int>(std::round(factor * size));
}

} // namespace

BubbleGrid::Point BubbleGrid::centre(int question, int choice) const {
    const int column = question / rowsPerColumn;
    const int row = question % rowsPerColumn;
    return {left + column * columnWidth + firstOffset + pitch * choice + pitch / 2,
            top + row * rowHeight + rowHeight / 2};
}

BubbleGrid bubbleGridFor(int width, int height, int questionCount, int choiceCount) {
    BubbleGrid g;
    g.columns = questionCount <= 20 ? 1 : 2;
    // Integer ceiling of Q / k; a non-positive count gives no rows.
    g.rowsPerColumn = questionCount > 0 ? (questionCount + g.columns - 1) / g.columns : 0;
    g.left = roundedScale(0.12, width);
    g.right = roundedScale(0.90, width);
    g.top = roundedScale(0.20, height);
    g.bottom = roundedScale(0.92, height);
    // Integer divisions truncate toward zero, as C++ does.
    g.columnWidth = (g.right - g.left) / g.columns;
    g.rowHeight = (g.bottom - g.top) / std::max(g.rowsPerColumn, 1);
    g.firstOffset = roundedScale(0.16, g.columnWidth);
    g.choiceSpan = roundedScale(0.76, g.columnWidth);
    g.pitch = std::max(g.choiceSpan / choiceCount, 4);
    g.radius = std::max(std::min(g.pitch, g.rowHeight) / 3, 3);
    return g;
}

BubbleDecision classifyBubbles(const QList<double>& luminance) {
    QList<double> sorted = luminance;
    std::sort(sorted.begin(), sorted.end());
    const double darkest = sorted.front();
    const double second = sorted.size() > 1 ? sorted[1] : 255.0;
    // The upper median for an even count.
    const double median = sorted[sorted.size() / 2];
    const double gap = median - darkest;

    BubbleDecision decision;
    if (gap >= 24.0 && darkest < 195.0) {
        decision.choice =
            static_cast<int>(std::find(luminance.begin(), luminance.end(), darkest) - luminance.begin());
        // A second bubble about as dark as the first: probably two marks.
        decision.flagged = median - second >= 0.78 * gap && second - darkest < 14.0;
    } else {
        // Something faint is there, but not enough to call it a mark.
        decision.flagged = gap >= 14.0 && darkest < 185.0;
    }
    return decision;
}
