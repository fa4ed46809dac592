#include "home_dashboard_rules.h"
#include "home_sparkline.h"

#include <gtest/gtest.h>

using namespace velumo::home;

namespace {

TEST(HomeDashboardRules, ReadinessRatioPercentAndTexts) {
    struct Case {
        int total;
        int clean;
        double ratio;
        int percent;
        const char* centre;
        const char* line;
    };
    const Case cases[] = {
        {0, 0, 1.0, 100, "%100", "Doğrudan okuma için hazır"},
        {8, 6, 0.75, 75, "%75", "6 / 8 kâğıt temiz okundu"},
        // Exactly 92.5 and 12.5: halves away from zero.
        {40, 37, 0.925, 93, "%93", "37 / 40 kâğıt temiz okundu"},
        {8, 1, 0.125, 13, "%13", "1 / 8 kâğıt temiz okundu"},
        {3, 1, 1.0 / 3, 33, "%33", "1 / 3 kâğıt temiz okundu"},
        {3, 2, 2.0 / 3, 67, "%67", "2 / 3 kâğıt temiz okundu"},
        {5, 0, 0.0, 0, "%0", "0 / 5 kâğıt temiz okundu"},
        // More clean than read cannot be shown as more than full.
        {4, 9, 1.0, 100, "%100", "4 / 4 kâğıt temiz okundu"},
    };
    for (const Case& c : cases) {
        const Readiness r = readiness(c.total, c.clean);
        EXPECT_DOUBLE_EQ(r.ratio, c.ratio) << c.clean << "/" << c.total;
        EXPECT_EQ(r.percent, c.percent) << c.clean << "/" << c.total;
        EXPECT_EQ(readinessCentre(r.percent), QString::fromUtf8(c.centre));
        EXPECT_EQ(readinessLine(r), QString::fromUtf8(c.line));
    }
}

TEST(HomeDashboardRules, AvatarLetterIgnoresLocales) {
    const std::pair<const char*, const char*> cases[] = {
        {"ilker", "I"},       // not the Turkish dotted capital
        {"  ışık  ", "I"},    // dotless i has the same capital
        {"çağla", "Ç"},
        {"Zeynep", "Z"},
        {"", "?"},
        {" \t ", "?"},
        {"7. öğrenci", "7"},
        {"😀 gülen", "😀"},   // one whole character outside the BMP
    };
    for (const auto& [name, letter] : cases) {
        EXPECT_EQ(avatarLetter(QString::fromUtf8(name)), QString::fromUtf8(letter)) << name;
    }
}

TEST(HomeDashboardRules, KpiGridColumnsAndWidths) {
    struct Case {
        double width;
        int columns;
        double cardWidth;
    };
    const Case cases[] = {
        {899, 2, (899 - 14) / 2.0},
        {900, 4, (900 - 3 * 14) / 4.0},
        {1300, 4, (1300 - 42) / 4.0},
        {358, 2, 172},
        {10, 2, 0}, // never negative
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kpiColumns(c.width), c.columns) << c.width;
        EXPECT_DOUBLE_EQ(kpiCardWidth(c.width, kpiColumns(c.width)), c.cardWidth) << c.width;
    }
}

TEST(HomeDashboardRules, SparklinePoints) {
    EXPECT_TRUE(sparklinePoints({}, 56, 26).isEmpty());
    EXPECT_TRUE(sparklinePoints({4}, 56, 26).isEmpty());

    const QList<QPointF> rising = sparklinePoints({2, 4, 6}, 56, 26);
    ASSERT_EQ(rising.size(), 3);
    EXPECT_EQ(rising[0], QPointF(0, 26)); // the smallest at the bottom
    EXPECT_EQ(rising[1], QPointF(28, 13));
    EXPECT_EQ(rising[2], QPointF(56, 0)); // the largest at the top

    // Equal values: a range of 1 puts the whole line on the bottom edge.
    for (const QPointF& p : sparklinePoints({3, 3, 3, 3}, 30, 10)) {
        EXPECT_DOUBLE_EQ(p.y(), 10);
    }
}

OmrSheetResult result(QString number, bool synced, ChoiceList choices, int ms) {
    return OmrSheetResult{.id = "x", .studentNumber = std::move(number), .booklet = "B", .processingMs = ms,
                          .synced = synced, .detectedChoices = std::move(choices), .choiceCount = 5};
}

TEST(HomeDashboardRules, KpisWithAndWithoutResults) {
    const QList<Kpi> none = kpis({}, 0, 0, 0);
    ASSERT_EQ(none.size(), 4);
    const QStringList labels{"Bugün Okunan", "Ortalama Hız", "Toplam İşaret", "Şüpheli İşaret"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(none[i].label, labels[i]);
        EXPECT_EQ(none[i].sparkline.size(), 7);
    }
    EXPECT_EQ(none[0].value, "0");
    EXPECT_EQ(none[0].subLabel, "Tarama bekleniyor");
    EXPECT_EQ(none[1].value, "0 ms");
    EXPECT_EQ(none[2].subLabel, "İşaret bekleniyor");
    EXPECT_EQ(none[3].subLabel, "Temiz");
    EXPECT_EQ(none[3].colorRole, "success");

    const QList<OmrSheetResult> results{result("1", true, {0, 1, std::nullopt}, 10),
                                        result("", false, {2}, 20), result("3", true, {}, 30)};
    const QList<Kpi> some = kpis(results, 20, 3, 1);
    EXPECT_EQ(some[0].value, "3");
    EXPECT_EQ(some[0].subLabel, "2 aktarıldı");
    EXPECT_EQ(some[0].colorRole, "accent");
    EXPECT_EQ(some[1].value, "20 ms");
    EXPECT_EQ(some[1].colorRole, "info");
    EXPECT_EQ(some[2].value, "3");
    EXPECT_EQ(some[2].subLabel, "Doğrudan okuma");
    EXPECT_EQ(some[3].value, "1");
    EXPECT_EQ(some[3].subLabel, "Kontrol bekliyor");
    EXPECT_EQ(some[3].colorRole, "warning");
}

TEST(HomeDashboardRules, RecentRowPillAndSubtitle) {
    // A suspect sheet says so even once it was sent.
    EXPECT_EQ(recentPill(result("", true, {0}, 1)), RecentPill::suspect);
    EXPECT_EQ(recentPill(result("12", true, {0}, 1)), RecentPill::synced);
    EXPECT_EQ(recentPill(result("12", false, {0}, 1)), RecentPill::read);
    EXPECT_EQ(recentPillLabel(RecentPill::suspect), "Şüpheli");
    EXPECT_EQ(recentPillLabel(RecentPill::synced), "Aktarıldı");
    EXPECT_EQ(recentPillLabel(RecentPill::read), "Okundu");
    EXPECT_EQ(recentSubtitle(result("1", false, {0, std::nullopt, 4}, 1)), "Kitapçık B · 2 işaretli · 1 boş");
}

} // namespace
