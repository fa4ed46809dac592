/*
 * Colour, tap and width rules for a segmented control, written as free functions without state.
 */
#include "pill_segmented_rules.h"

#include "../theme/color_opacity.h"

#include <algorithm>

namespace velumo {

QColor segmentUnselectedColor(const VelumoTokens& tokens, bool dark) {
    return dark ? tokens.textMuted : lerpColor(tokens.textPrimary, tokens.textMuted, 0.35);
}

QColor segmentContentColor(const VelumoTokens& tokens, bool dark, bool selected, bool enabled) {
    if (!enabled) {
        return withOpacity(tokens.textMuted, 45);
    }
    return selected ? tokens.accent : segmentUnselectedColor(tokens, dark);
}

bool segmentReactsToTap(bool selected, bool enabled) {
    return enabled && !selected;
}

double expandedSegmentWidth(double rowWidth, int count, double gap) {
    if (count <= 0) {
        return 0.0;
    }
    // Three segments in a 320 row with gaps of 10 get (320 - 20) / 3 = 100; gaps wider than the
    // row give 0.
    return std::max(0.0, (rowWidth - gap * (count - 1)) / count);
}

} // namespace velumo
