/*
 * Pins the colour values of the light and dark token sets and the arithmetic used on them. A table
 * pairs each role with its expected value in both sets, and the other tests cover blending whole
 * sets, blending single colours and setting an opacity. The two operations round differently:
 * blends truncate each channel, while opacity rounds to the nearest alpha.
 */
#include "theme/color_opacity.h"
#include "theme/velumo_tokens.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a pointer to the token member and its expected values as 0xAARRGGBB. The
// pointer lets one loop read the same role from both sets.
struct Role {
    const char* name;
    QColor VelumoTokens::*member;
    QRgb light;
    QRgb dark;
};

const Role kRoles[] = {
    {"background", &VelumoTokens::background, 0xFFEEF3FA, 0xFF070D17},
    {"surface", &VelumoTokens::surface, 0xFFFFFFFF, 0xFF0E1726},
    {"surfaceMuted", &VelumoTokens::surfaceMuted, 0xFFF3F7FC, 0xFF162235},
    {"border", &VelumoTokens::border, 0xFFE5EBF5, 0x2838BDF8},
    {"textPrimary", &VelumoTokens::textPrimary, 0xFF0B1B3A, 0xFFF8FAFC},
    {"textMuted", &VelumoTokens::textMuted, 0xFF6B7A96, 0xFF94A3B8},
    {"accent", &VelumoTokens::accent, 0xFF1366D6, 0xFF0EA5E9},
    {"info", &VelumoTokens::info, 0xFF06B6D4, 0xFF22D3EE},
    {"success", &VelumoTokens::success, 0xFF059669, 0xFF10B981},
    {"warning", &VelumoTokens::warning, 0xFFD97706, 0xFFF59E0B},
    {"brandDeep", &VelumoTokens::brandDeep, 0xFF123A7A, 0xFF123A7A},
    {"brandDeeper", &VelumoTokens::brandDeeper, 0xFF071B3F, 0xFF071B3F},
    {"accentSoft", &VelumoTokens::accentSoft, 0xFFDDEAFB, 0x1F0EA5E9},
};

TEST(VelumoTokens, BothSetsHoldTheThirteenRoles) {
    const VelumoTokens light = VelumoTokens::light();
    const VelumoTokens dark = VelumoTokens::dark();
    for (const Role& role : kRoles) {
        // rgba() is used because rgb() would drop the alpha, and the dark border and dark
        // accentSoft are translucent.
        EXPECT_EQ((light.*role.member).rgba(), role.light) << role.name;
        EXPECT_EQ((dark.*role.member).rgba(), role.dark) << role.name;
    }
    // Counts the rows of the table, so a row removed by accident is noticed. A new role needs its
    // own row and a higher number here.
    EXPECT_EQ(std::size(kRoles), 13u);
}

TEST(VelumoTokens, LerpEndsAreTheTwoSetsAndTheMiddleIsChannelWise) {
    const VelumoTokens light = VelumoTokens::light();
    const VelumoTokens dark = VelumoTokens::dark();
    // The ends must be exact, so that a finished animation compares equal to the target set.
    EXPECT_EQ(light.lerp(dark, 0.0), light);
    EXPECT_EQ(light.lerp(dark, 1.0), dark);

    const VelumoTokens half = light.lerp(dark, 0.5);
    // background 0xEEF3FA → 0x070D17: (0xEE + 0x07) / 2 = 122.5 → 122, and so on; alpha stays 255.
    EXPECT_EQ(half.background, QColor(122, 128, 136, 255));
    // accentSoft: alpha 0xFF → 0x1F, 143 at the middle.
    EXPECT_EQ(half.accentSoft.alpha(), 143);
}

TEST(VelumoTokens, LerpWithSomethingElseLeavesTheSetUnchanged) {
    const VelumoTokens light = VelumoTokens::light();
    // lerp takes a QVariant, so anything can be passed. A value that holds no tokens must be
    // ignored even at 1.0, where the result would otherwise be entirely the other value.
    EXPECT_EQ(light.lerp(QVariant(QStringLiteral("not tokens")), 0.7), light);
    EXPECT_EQ(light.lerp(QVariant(), 1.0), light);
    EXPECT_EQ(light.lerp(QVariant::fromValue(VelumoTokens::dark()), 1.0), VelumoTokens::dark());
}

TEST(ColorOpacity, TheAlphaIsSetNotMultiplied) {
    const QColor darkBorder = VelumoTokens::dark().border; // alpha 0x28, about 16 %
    const QColor strong = velumo::withOpacity(darkBorder, 90);
    // 90 % of 255 is 229.5, rounded to 230. Multiplying the existing alpha of 40 would give 36.
    EXPECT_EQ(strong.alpha(), 230);
    EXPECT_EQ(strong.rgb(), darkBorder.rgb());

    struct Case {
        double percent;
        int alpha;
    };
    // Rounding goes both ways: 5 % is 12.75 and becomes 13, 8 % is 20.4 and becomes 20.
    // Percentages outside 0 to 100 are limited to that range.
    for (const Case c : {Case{0, 0}, Case{5, 13}, Case{8, 20}, Case{12, 31}, Case{45, 115}, Case{100, 255},
                         Case{140, 255}, Case{-3, 0}}) {
        EXPECT_EQ(velumo::withOpacity(QColor(0x11, 0x22, 0x33), c.percent).alpha(), c.alpha) << c.percent;
    }
}

TEST(ColorOpacity, LerpColorTruncatesAndClamps) {
    // 0.35 × 255 is 89.25, cut to 89. The factor 2.0 further down is treated as 1.0.
    EXPECT_EQ(velumo::lerpColor(QColor(0, 0, 0), QColor(255, 255, 255), 0.35), QColor(89, 89, 89));
    EXPECT_EQ(velumo::lerpColor(QColor(10, 20, 30), QColor(10, 20, 30), 0.5), QColor(10, 20, 30));
    EXPECT_EQ(velumo::lerpColor(QColor(0, 0, 0), QColor(255, 255, 255), 2.0), QColor(255, 255, 255));
}

} // namespace
