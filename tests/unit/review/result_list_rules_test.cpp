/*
 * Checks the rules that turn sheet results into what a list shows: filters and their counts, badge
 * colours, shortened answers, the trailing status, the lines of the suspect resolver and the
 * bubble previews. The rules are plain functions, so a test builds small results and compares
 * return values, without a store or an application object. Most tests run a table of cases where
 * neighbouring rows differ in one respect, which shows the order or limit a rule depends on.
 */
#include "app/features/results/result_list_rules.h"

#include "review_fixtures.h"

#include <gtest/gtest.h>

using namespace ResultListRules;

namespace {
SuspectStrip strip(int question, SuspectKind kind, QList<int> choices = {}) {
    return makeStrip(question, kind, std::move(choices));
}
OmrSheetResult result(QString number, QString booklet, QList<SuspectStrip> strips = {}) {
    OmrSheetResult r;
    r.id = number + booklet;
    r.studentNumber = number;
    r.booklet = booklet;
    r.suspectStrips = std::move(strips);
    return r;
}
} // namespace

TEST(ResultListRules, FiltersAndTheirCountsSplitCleanFromSuspectSheets) {
    const QList<OmrSheetResult> results = {
        result("1", "A"),
        result("2", "-"),  // only a missing booklet
        result("3", "B", {strip(0, SuspectKind::ambiguous)}),
        result("4", "C", {strip(0, SuspectKind::ambiguous).copyWith(1)}),  // resolved: clean
    };
    // The caller passes the suspect count in, and the "ok" label is the rest: 4 sheets - 2
    // suspects = 2. The number must agree with what keeps() lets through below.
    const int suspects = 2;
    EXPECT_EQ(filterLabel(ResultFilter::all, results, suspects), QStringLiteral("Tümü (4)"));
    EXPECT_EQ(filterLabel(ResultFilter::ok, results, suspects), QStringLiteral("Okundu (2)"));
    EXPECT_EQ(filterLabel(ResultFilter::suspect, results, suspects), QStringLiteral("Şüpheli (2)"));
    // ok and suspect are exact opposites for each sheet, so no sheet can be missing from both
    // filters or appear in both.
    const bool keptOk[] = {true, false, false, true};
    for (int i = 0; i < results.size(); ++i) {
        EXPECT_EQ(keeps(ResultFilter::ok, results[i]), keptOk[i]) << i;
        EXPECT_EQ(keeps(ResultFilter::suspect, results[i]), !keptOk[i]) << i;
        EXPECT_TRUE(keeps(ResultFilter::all, results[i]));
    }
}

TEST(ResultListRules, BookletColourBadgeAndAnswersBox) {
    const std::pair<const char*, const char*> colours[] = {
        {"A", "accent"}, {"b", "info"}, {"C", "warning"}, {"d", "success"},
        {"E", "textMuted"}, {"-", "textMuted"}, {"?", "textMuted"}, {"", "textMuted"}};
    // The colour ignores case ("b" is info), but the badge further down keeps the letter as it was
    // read. A letter without its own colour, a dash and an empty booklet share the muted one.
    for (const auto& [booklet, role] : colours) {
        EXPECT_EQ(bookletColorRole(booklet), QString(role)) << booklet;
    }
    EXPECT_EQ(bookletBadgeText("b"), QStringLiteral("b"));
    EXPECT_EQ(bookletBadgeText(""), QStringLiteral("?"));

    // Dashes become stars one for one, and the text is cut after 20 characters: three groups of
    // six make 18, then "AB" and the dots. The 20-character text below stays whole, so the limit
    // itself is still allowed.
    EXPECT_EQ(answersBoxText("ABCDE-ABCDE-ABCDE-ABCDE-A"), QStringLiteral("ABCDE*ABCDE*ABCDE*AB..."));
    EXPECT_EQ(answersBoxText("AB-|C-D"), QStringLiteral("AB*|C*D"));
    EXPECT_EQ(answersBoxText("ABCDEABCDEABCDEABCDE"), QStringLiteral("ABCDEABCDEABCDEABCDE"));
    EXPECT_EQ(answersBoxText(""), QString());
}

TEST(ResultListRules, TrailingStatusFollowsOpenStripsThenIdentityThenSync) {
    // Question indexes start at 0 and labels at 1, so these strips show as Soru 5 and Soru 10. The
    // first open strip gives the label, so resolving it moves the status on to the second.
    OmrSheetResult two = result("7", "A", {strip(4, SuspectKind::doubleMark), strip(9, SuspectKind::faintSecond)});
    struct Case { OmrSheetResult r; QString label; StatusTone tone; bool opens; };
    OmrSheetResult firstResolved = two.copyWith({.suspectStrips = QList<SuspectStrip>{
                                                     two.suspectStrips[0].copyWith(), two.suspectStrips[1]}});
    OmrSheetResult bothResolved = two.copyWith({.suspectStrips = QList<SuspectStrip>{
                                                    two.suspectStrips[0].copyWith(), two.suspectStrips[1].copyWith()}});
    // synced is looked at once no strip is open and the identity is complete. A missing booklet
    // warns but does not open the resolver, because there is no strip to resolve.
    const Case cases[] = {
        {two, "Çift İşaret (Soru 5)", StatusTone::warn, true},
        {firstResolved, "Şüpheli Çift İşaret (Soru 10)", StatusTone::warn, true},
        {bothResolved, "Okundu ✓", StatusTone::ok, false},
        {bothResolved.copyWith({.synced = true}), "Aktarıldı ✓", StatusTone::ok, false},
        {result("8", "-"), "Şüpheli (Kitapçık Yok)", StatusTone::warn, false},
    };
    for (const Case& c : cases) {
        const TrailingStatus status = trailingStatus(c.r);
        EXPECT_EQ(status.label, c.label);
        EXPECT_EQ(status.tone, c.tone) << c.label.toStdString();
        EXPECT_EQ(status.opensResolver, c.opens) << c.label.toStdString();
    }
}

TEST(ResultListRules, ResolverLettersAndChoicesLine) {
    EXPECT_EQ(resolverLetters(4), (QStringList{"A", "B", "C", "D"}));
    // Seven choices still give five letters, so a choice index can lie beyond the letters and must
    // be checked before it is used.
    EXPECT_EQ(resolverLetters(7).size(), 5);
    const QStringList five = resolverLetters(5);
    const QStringList four = resolverLetters(4);
    struct Case { SuspectStrip s; QStringList letters; QString line; };
    // A double mark with a single choice gives an empty line. In the last case choice 4 has no
    // letter among four (indexes 0 to 3), so it is dropped and only B remains.
    const Case cases[] = {
        {strip(0, SuspectKind::doubleMark, {1}), five, ""},
        {strip(0, SuspectKind::doubleMark, {0, 2}), five, "Birden fazla şık işaretli: A + C"},
        {strip(0, SuspectKind::faintSecond, {0, 2}), five, "Olası çift işaret (silinmiş/hafif): A / C"},
        {strip(0, SuspectKind::ambiguous, {1, 4}), four, "Olası çift işaret (silinmiş/hafif): B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choicesLine(c.s, c.letters), c.line);
    }
}

TEST(ResultListRules, PreviewLooks) {
    // The letter turns white just above 0.45: that level keeps the dark letter and 0.46 does not.
    // Three levels for four bubbles also cover a list that is too short.
    const QList<BubbleLook> levels = levelsPreview({0.45, 0.46, 1.7}, 4);
    ASSERT_EQ(levels.size(), 4);
    EXPECT_EQ(levels[0].letter, QColor::fromRgba(0xFF475569));
    EXPECT_EQ(levels[1].letter, QColor(Qt::white));
    EXPECT_EQ(levels[2].fill, QColor::fromRgba(0xFF0F172A));  // above 1 drawn as 1
    EXPECT_EQ(levels[3].fill.alpha(), 0);                     // missing level: 0
    // An alpha rounded to 8 bits moves in steps of 1/255, about 0.004, so an exact comparison
    // could fail.
    EXPECT_NEAR(levels[1].fill.alphaF(), 0.46, 0.005);

    // Bubbles are sampled ten bytes apart: 0, 10, 20, 30 and then 40. With 31 bytes the fourth
    // sample is the last byte, and the fifth falls outside.
    QByteArray patch(31, '\0');
    patch[0] = 0;
    // Where char is signed this is stored as -128, so the byte has to be read back as unsigned to
    // count as 128.
    patch[10] = static_cast<char>(128);
    patch[20] = 7;
    patch[30] = 9;
    const QList<BubbleLook> grey = grayPatchPreview(patch, 5);
    const QColor dark = QColor::fromRgba(0xFF0F172A);
    EXPECT_EQ(grey[0].fill, dark);
    EXPECT_EQ(grey[1].fill, QColor::fromRgba(0x66475569));
    EXPECT_EQ(grey[2].fill.alpha(), 0);
    EXPECT_EQ(grey[3].fill, dark);
    EXPECT_EQ(grey[3].letter, QColor(Qt::white));
    EXPECT_EQ(grey[4].fill, QColor::fromRgba(0x66475569));  // outside the patch: 128
    // An empty patch still gives one look per bubble, each of them the one used outside the patch.
    for (const BubbleLook& look : grayPatchPreview(QByteArray(), 3)) {
        EXPECT_EQ(look.fill, QColor::fromRgba(0x66475569));
    }
}
