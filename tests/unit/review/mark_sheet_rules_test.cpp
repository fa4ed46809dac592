/*
 * Checks how build() turns a sheet result, a requested section and a filter into the rows,
 * suspects and chips of a mark list. Suspect strips count questions from 0 across the whole sheet,
 * while rows count from 0 inside the shown section, so the section's offset is what links the two.
 * The first two tests use the two-section result from sectioned(); the last one covers a sheet
 * without sections and an empty result.
 */
#include "app/features/detail/mark_sheet_rules.h"

#include "review_fixtures.h"

#include <gtest/gtest.h>

using namespace MarkSheetRules;

namespace {
SuspectStrip strip(int question, SuspectKind kind, QList<int> choices = {}) {
    return makeStrip(question, kind, std::move(choices));
}
// The stored index need not match the position in the list, and questionCount may differ from the
// number of choices. The tests use both differences to tell the values apart.
OmrSectionResult section(int index, QString name, int questionCount, ChoiceList choices) {
    OmrSectionResult s;
    s.sectionIndex = index;
    s.name = std::move(name);
    s.questionCount = questionCount;
    s.choiceCount = 5;
    s.detectedChoices = std::move(choices);
    return s;
}
// Two sections of 3 and 2 questions; strips on sheet questions 1, 3 (twice) and 4.
OmrSheetResult sectioned() {
    OmrSheetResult r;
    r.choiceCount = 5;
    r.sections = {section(7, "Türkçe", 3, {0, std::nullopt, 2}), section(9, "Fen", 4, {1, 3})};
    // These numbers start at 0. With 3 questions in the first section, strip 1 is its second row,
    // and strips 3 and 4 become rows 0 and 1 of the second section.
    r.suspectStrips = {strip(1, SuspectKind::ambiguous), strip(3, SuspectKind::doubleMark, {1, 2}),
                       strip(3, SuspectKind::faintSecond, {1, 3}), strip(4, SuspectKind::doubleMark).copyWith(0)};
    return r;
}
} // namespace

TEST(MarkSheetRules, SectionsAreClampedAndStripsMappedIntoTheirSection) {
    const OmrSheetResult r = sectioned();
    struct Case { int requested; int shown; int sectionIndex; int offset; };
    // Requests outside the list move to the nearest section, -3 to 0 and 5 to 1. The view reports
    // the stored index, 7 or 9, next to the position.
    const Case cases[] = {{-3, 0, 7, 0}, {0, 0, 7, 0}, {1, 1, 9, 3}, {5, 1, 9, 3}};
    for (const Case& c : cases) {
        const MarkSheetView view = build(r, c.requested, MarkFilter::all);
        EXPECT_EQ(view.currentIndex, c.shown);
        EXPECT_EQ(view.sectionIndexField, c.sectionIndex);
        EXPECT_EQ(view.offset, c.offset);
    }
    const MarkSheetView second = build(r, 1, MarkFilter::all);
    // Sheet question 3 is the second section's first row ("S1"); the later strip decides it.
    ASSERT_TRUE(second.suspects.contains(0));
    EXPECT_EQ(second.suspects[0].kind, SuspectKind::faintSecond);
    EXPECT_EQ(second.suspects.size(), 1);  // question 4's strip is resolved
    EXPECT_EQ(questionLabel(0), QStringLiteral("S1"));
    // Badges count open strips, not questions: 1 in the first section, 2 in the second.
    EXPECT_EQ(second.chips[0].badge, 1);
    EXPECT_EQ(second.chips[1].badge, 2);
    EXPECT_EQ(second.chips[1].label, QStringLiteral("Fen (4)"));
    EXPECT_TRUE(second.chips[1].selected);
    EXPECT_FALSE(second.chips[0].selected);
    // "Tümü" counts the section's choices (2), not its questionCount (4).
    EXPECT_EQ(filterLabels(second),
              (QStringList{"Tümü (2)", "İşaretli (2)", "Boş (0)", "Çift (0)", "Şüpheli (1)"}));
}

TEST(MarkSheetRules, FiltersKeepTheirQuestions) {
    const OmrSheetResult r = sectioned();
    struct Case { int section; MarkFilter filter; QList<int> shown; };
    // Filters may overlap: row 1 of the first section is both blank and suspect. In the second
    // section the double filter is empty because the row's last strip is of another kind.
    const Case cases[] = {
        {0, MarkFilter::all, {0, 1, 2}},      {0, MarkFilter::marked, {0, 2}}, {0, MarkFilter::blank, {1}},
        {0, MarkFilter::doubleMark, {}},      {0, MarkFilter::suspect, {1}},   {1, MarkFilter::blank, {}},
        {1, MarkFilter::suspect, {0}},        {1, MarkFilter::doubleMark, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(build(r, c.section, c.filter).shown, c.shown) << c.section << " " << static_cast<int>(c.filter);
    }
}

TEST(MarkSheetRules, ASheetWithoutSectionsIsOneList) {
    OmrSheetResult r;
    r.choiceCount = 4;
    r.detectedChoices = {0, 1, std::nullopt};
    r.suspectStrips = {strip(2, SuspectKind::doubleMark, {0, 1}), strip(8, SuspectKind::ambiguous)};
    // Without sections the requested index, 3, has no effect. Row 2 has no detected choice, yet
    // the double filter shows it, because the strip decides.
    const MarkSheetView view = build(r, 3, MarkFilter::doubleMark);
    EXPECT_FALSE(view.hasSections);
    EXPECT_EQ(view.sectionIndexField, std::nullopt);
    EXPECT_TRUE(view.chips.isEmpty());
    EXPECT_EQ(view.letters, (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(view.shown, QList<int>{2});
    EXPECT_EQ(view.suspects.size(), 1);  // question 9 lies outside the sheet's three

    OmrSheetResult empty;
    empty.correctCount = 3;
    empty.wrongCount = 1;
    empty.blankCount = 2;
    const MarkSheetView none = build(empty, 0, MarkFilter::all);
    EXPECT_TRUE(none.shown.isEmpty());
    EXPECT_EQ(filterLabels(none)[0], QStringLiteral("Tümü (0)"));
    // With no choices to count, the labels use the totals of the result itself. The expected text
    // calls the same methods, so this ties the labels to them without fixing how they count.
    EXPECT_EQ(filterLabels(none)[1], QStringLiteral("İşaretli (%1)").arg(empty.markedCount()));
    EXPECT_EQ(filterLabels(none)[2], QStringLiteral("Boş (%1)").arg(empty.emptyCount()));
}
