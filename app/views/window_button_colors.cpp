/*
 * Chooses a window button's colours from the theme tokens, its danger flag and its hover state.
 */
#include "window_button_colors.h"

#include "theme/color_opacity.h"

namespace velumo {

QColor windowButtonBackground(const VelumoTokens& tokens, bool isDanger, bool isHovered) {
    const QColor hue = isDanger ? QColor::fromRgba(kCloseHoverRed) : tokens.textPrimary;
    if (!isHovered) {
        return withOpacity(hue, 0);
    }
    return isDanger ? hue : withOpacity(hue, 8);
}

QColor windowButtonIconColor(const VelumoTokens& tokens, bool isDanger, bool isHovered) {
    // At rest the danger button has no red behind it, so white could vanish.
    return isDanger && isHovered ? QColor(Qt::white) : tokens.textPrimary;
}

} // namespace velumo
