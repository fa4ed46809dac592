/*
 * Checks the small pure rules behind the look of the shell: which layout a width gets, which
 * colours pills and segments take, how wide a segment grows and which font family is picked. Each
 * rule is a plain function of its arguments, so the tests need no window or GUI application.
 * Colour rules are compared with the token sets themselves where possible, so that only derived
 * values such as blends and alphas appear as numbers.
 */
#include "components/pill_segmented_rules.h"
#include "components/pill_tone.h"
#include "layout/responsive_breakpoints.h"
#include "theme/velumo_fonts.h"

#include <gtest/gtest.h>

namespace {

// Tablet starts at exactly 600 and desktop at exactly 1024. The fractional widths make sure there
// is no gap between the ranges: 1023.9 is still tablet.
TEST(ResponsiveBreakpoints, BothBoundsAreInclusive) {
    struct Case {
        double width;
        VelumoLayoutSize size;
    };
    for (const Case c : {Case{0, VelumoLayoutSize::mobile}, Case{390, VelumoLayoutSize::mobile},
                         Case{599.9, VelumoLayoutSize::mobile}, Case{600, VelumoLayoutSize::tablet},
                         Case{1023, VelumoLayoutSize::tablet}, Case{1023.9, VelumoLayoutSize::tablet},
                         Case{1024, VelumoLayoutSize::desktop}, Case{1360, VelumoLayoutSize::desktop}}) {
        EXPECT_EQ(ResponsiveBreakpoints::of(c.width), c.size) << c.width;
    }
}

TEST(PillTone, ToneColoursAndTheirTwelvePercentBackground) {
    for (const VelumoTokens& tokens : {VelumoTokens::light(), VelumoTokens::dark()}) {
        EXPECT_EQ(velumo::pillToneColor(tokens, PillTone::ok), tokens.success);
        EXPECT_EQ(velumo::pillToneColor(tokens, PillTone::warn), tokens.warning);
        EXPECT_EQ(velumo::pillToneColor(tokens, PillTone::info), tokens.info);
        const QColor back = velumo::pillBackground(tokens, PillTone::warn);
        // QColor::rgb() reports an opaque value whatever the alpha is, so this compares the hue
        // alone. The alpha follows separately: 12 % of 255 is 30.6, rounded to 31.
        EXPECT_EQ(back.rgb(), tokens.warning.rgb());
        EXPECT_EQ(back.alpha(), 31);
    }
}

// QML passes the tone as a plain number, so values outside the enumeration can arrive. Both a
// number that is too large and a negative one must fall back to info.
TEST(PillTone, OutOfRangeNumbersFromQmlReadAsInfo) {
    PillToneQml qml;
    const VelumoTokens tokens = VelumoTokens::light();
    EXPECT_EQ(qml.color(tokens, qml.warn()), tokens.warning);
    EXPECT_EQ(qml.color(tokens, 7), tokens.info);
    EXPECT_EQ(qml.color(tokens, -1), tokens.info);
}

// The blend truncates each channel: red goes from 11 to 107, and 11 + 0.35 × 96 = 44.6 gives 44,
// which is 0x2C. Rounding would give 0x2D.
TEST(SegmentedControl, ContentColours) {
    const VelumoTokens light = VelumoTokens::light();
    const VelumoTokens dark = VelumoTokens::dark();
    // Light: 35 % of the way from textPrimary (0B1B3A) to textMuted (6B7A96).
    EXPECT_EQ(velumo::segmentUnselectedColor(light, false), QColor(0x2C, 0x3C, 0x5A));
    EXPECT_EQ(velumo::segmentUnselectedColor(dark, true), dark.textMuted);

    EXPECT_EQ(velumo::segmentContentColor(light, false, true, true), light.accent);
    EXPECT_EQ(velumo::segmentContentColor(light, false, false, true), QColor(0x2C, 0x3C, 0x5A));
    // A disabled segment looks the same whether it is selected or not: the muted colour at 45 %,
    // where 114.75 becomes 115.
    for (bool selected : {false, true}) {
        const QColor faded = velumo::segmentContentColor(dark, true, selected, false);
        EXPECT_EQ(faded.rgb(), dark.textMuted.rgb());
        EXPECT_EQ(faded.alpha(), 115);
    }
}

TEST(SegmentedControl, OnlyAnEnabledUnselectedSegmentReacts) {
    EXPECT_TRUE(velumo::segmentReactsToTap(false, true));
    EXPECT_FALSE(velumo::segmentReactsToTap(true, true));
    EXPECT_FALSE(velumo::segmentReactsToTap(false, false));
    EXPECT_FALSE(velumo::segmentReactsToTap(true, false));
}

TEST(SegmentedControl, ExpandedSegmentsShareTheRowLessTheGaps) {
    // Three segments have two gaps of 4 between them, so 292 is shared by three. A single segment
    // has no gap, and a count of zero must give 0 without dividing by it.
    EXPECT_DOUBLE_EQ(velumo::expandedSegmentWidth(300, 3, 4), (300 - 8) / 3.0);
    EXPECT_DOUBLE_EQ(velumo::expandedSegmentWidth(300, 1, 4), 300);
    EXPECT_DOUBLE_EQ(velumo::expandedSegmentWidth(300, 0, 4), 0);
    EXPECT_DOUBLE_EQ(velumo::expandedSegmentWidth(4, 3, 4), 0); // narrower than its gaps
}

TEST(Fonts, PreferredFacesWithDebianFallbacks) {
    EXPECT_EQ(velumo::pickSansFamily({"DejaVu Sans", "Inter"}), "Inter");
    EXPECT_EQ(velumo::pickSansFamily({"DejaVu Sans"}), "DejaVu Sans");
    // The installed name is matched without regard to case, but the result carries the preferred
    // spelling.
    EXPECT_EQ(velumo::pickMonoFamily({"DejaVu Sans Mono", "consolas"}), "Consolas");
    EXPECT_EQ(velumo::pickMonoFamily({"DejaVu Sans Mono"}), "DejaVu Sans Mono");
    EXPECT_EQ(velumo::pickMonoFamily({}), "monospace");
}

} // namespace
