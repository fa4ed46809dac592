/*
 * Checks the colours of the title bar buttons for each combination of close button or not, and
 * hovered or not. Background and icon colour are pure functions of the tokens and these two flags,
 * so no window is needed.
 */
#include "window_button_colors.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowButtonColors, HoverTable) {
    for (const VelumoTokens& t : {VelumoTokens::light(), VelumoTokens::dark()}) {
        EXPECT_EQ(velumo::windowButtonBackground(t, false, false).alpha(), 0);
        const QColor tint = velumo::windowButtonBackground(t, false, true);
        EXPECT_EQ(tint.rgb(), t.textPrimary.rgb());
        EXPECT_EQ(tint.alpha(), 20); // 8 %
        EXPECT_EQ(velumo::windowButtonBackground(t, true, false).alpha(), 0);
        // The close button's hover red is fixed and the same in both themes; its icon turns white
        // only in this case.
        EXPECT_EQ(velumo::windowButtonBackground(t, true, true).rgba(), 0xFFE81123u);

        EXPECT_EQ(velumo::windowButtonIconColor(t, false, false), t.textPrimary);
        EXPECT_EQ(velumo::windowButtonIconColor(t, false, true), t.textPrimary);
        EXPECT_EQ(velumo::windowButtonIconColor(t, true, false), t.textPrimary);
        EXPECT_EQ(velumo::windowButtonIconColor(t, true, true), QColor(Qt::white));
    }
}

// A fade between two colours also blends their red, green and blue. Qt::transparent is black with
// alpha 0, so fading from it would pass through a darkened tint; with the hue kept, only the alpha
// moves.
TEST(WindowButtonColors, TransparentKeepsTheHueItFadesTo) {
    const VelumoTokens t = VelumoTokens::light();
    EXPECT_EQ(velumo::windowButtonBackground(t, true, false).rgb(), QColor(0xE8, 0x11, 0x23).rgb());
    EXPECT_EQ(velumo::windowButtonBackground(t, false, false).rgb(), t.textPrimary.rgb());
}

} // namespace
