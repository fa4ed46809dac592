/*
 * Edits a stored sheet through ResultEditController and then reads the sheet back from the
 * VelumoStore, so what is checked is the stored outcome, not a local copy. The application object
 * comes first, then the store with its sheet, then the controller that is given the store. Edits
 * find their sheet by id, and scores and section answers must both follow an edit.
 */
#include "app/features/detail/result_edit_controller.h"

#include "review_fixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

OmrSectionResult section(int index, ChoiceList choices) {
    OmrSectionResult s;
    s.sectionIndex = index;
    s.name = QStringLiteral("Bölüm %1").arg(index);
    s.questionCount = static_cast<int>(choices.size());
    s.choiceCount = 5;
    s.detectedChoices = std::move(choices);
    return s;
}

// Two sections (sectionIndex 4 and 9) of two questions; the key is A B C D, the sheet answers A B C C.
OmrSheetResult sectioned() {
    // The flat detectedChoices holds the two sections end to end, so position 3 is question 1 of
    // section 9. That is the one wrong answer, C (2) against D (3), and the strip points at it.
    OmrSheetResult r;
    r.id = QStringLiteral("s1");
    r.studentNumber = QStringLiteral("12");
    r.booklet = QStringLiteral("A");
    r.answerKey = {0, 1, 2, 3};
    r.choiceCount = 5;
    r.sections = {section(4, {0, 1}), section(9, {2, 2})};
    r.detectedChoices = {0, 1, 2, 2};
    r.correctCount = 3;
    r.wrongCount = 1;
    SuspectStrip strip;
    strip.questionIndex = 3;
    strip.kind = SuspectKind::doubleMark;
    strip.choices = {2, 3};
    r.suspectStrips = {strip};
    return r;
}

} // namespace

TEST(ResultEditController, ASectionEditChangesThatQuestionAndScoresTheSheetAgain) {
    guiApp();
    VelumoStore store;
    store.addResult(sectioned());
    ResultEditController controller;
    controller.setStore(&store);

    // 9 is the sectionIndex, not the place in the list. Question 1 of that section is sheet
    // question 2 + 1 = 3, so writing D closes the strip and makes 4 correct.
    controller.setChoice(QStringLiteral("s1"), 9, 1, 3);
    OmrSheetResult r = store.results().first();
    EXPECT_EQ(r.sections[1].detectedChoices, (ChoiceList{2, 3}));
    EXPECT_EQ(r.sections[0].detectedChoices, (ChoiceList{0, 1}));
    EXPECT_EQ(r.effectiveChoices(), (ChoiceList{0, 1, 2, 3}));
    EXPECT_TRUE(r.openSuspectStrips().isEmpty());
    EXPECT_EQ(r.correctCount, 4);
    EXPECT_EQ(r.wrongCount, 0);

    // A null value clears the answer: the right A becomes a blank, so 4 correct drops to 3.
    controller.setChoice(QStringLiteral("s1"), 4, 0, QVariant::fromValue(nullptr));
    r = store.results().first();
    EXPECT_EQ(r.sections[0].detectedChoices, (ChoiceList{std::nullopt, 1}));
    EXPECT_EQ(r.correctCount, 3);
    EXPECT_EQ(r.blankCount, 1);

    // A sheet-wide edit (no section) and a section that is not there.
    controller.setChoice(QStringLiteral("s1"), QVariant(), 1, 0);
    EXPECT_EQ(store.results().first().sections[0].detectedChoices, (ChoiceList{std::nullopt, 0}));
    controller.setChoice(QStringLiteral("s1"), 7, 0, 1);
    EXPECT_EQ(store.results().first().effectiveChoices(), (ChoiceList{std::nullopt, 0, 2, 3}));
}

TEST(ResultEditController, IdentityEditsAreTrimmedAndAnEmptyNumberKeepsTheStoredOne) {
    guiApp();
    VelumoStore store;
    OmrSheetResult r = sectioned();
    r.tcKimlikNo = QStringLiteral("11111111110");
    store.addResult(r);
    ResultEditController controller;
    controller.setStore(&store);
    // " b " is trimmed and also put in capitals, while a number of spaces alone counts as empty.
    controller.updateIdentity(QStringLiteral("s1"),
                              ResultEditController::editedIdentity(" 7 ", " Ayşe ", " b ", "  "));
    const OmrSheetResult after = store.results().first();
    EXPECT_EQ(after.studentNumber, QStringLiteral("7"));
    EXPECT_EQ(after.studentName, QStringLiteral("Ayşe"));
    EXPECT_EQ(after.booklet, QStringLiteral("B"));
    EXPECT_EQ(after.tcKimlikNo, QStringLiteral("11111111110"));
}
