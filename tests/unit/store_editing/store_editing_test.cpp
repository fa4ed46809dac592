/*
 * Covers corrections made by hand to results already in the store: single choices, choices inside
 * a section, and the student's identity. An edit finds its result by id, changes the choices,
 * closes the strip of that question, clears the synced flag and sends one notification. A
 * sheet-wide edit also scores the sheet again with the key stored in the result and the penalty of
 * the active template, while a section edit leaves the figures alone. The fixture counts
 * notifications from the last added sheet on.
 */
#include "app/bootstrap/velumo_store.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class StoreEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeEngineLayout::ensureApplication();
        // The store is a member and so exists before SetUp runs; what it does while being
        // constructed is not counted.
        QObject::connect(&store, &VelumoStore::changed, [this] { ++notifications; });
    }

    // Adds the result (newest first) without counting that notification.
    void add(const OmrSheetResult& result) {
        store.addResult(result);
        notifications = 0;
    }

    // Returns a copy of the first match, which is the newest result if ids repeat. The copy does
    // not follow later edits, so tests fetch it again after each one.
    OmrSheetResult stored(const QString& id) const {
        for (const OmrSheetResult& result : store.results()) {
            if (result.id == id) {
                return result;
            }
        }
        ADD_FAILURE() << "no result " << id.toStdString();
        // ADD_FAILURE does not end the test, so an empty result is returned and the caller's
        // checks go on.
        return {};
    }

    VelumoStore store;
    int notifications = 0;
};

// Sets the pick but not the resolved flag, so a strip can carry an earlier pick and still be open.
SuspectStrip strip(int questionIndex, Choice resolvedChoice = std::nullopt) {
    SuspectStrip s;
    s.questionIndex = questionIndex;
    s.resolvedChoice = resolvedChoice;
    return s;
}

// No sections, key [1, 4, 2], choices [1, none, 2], an open strip on question 1 and one on 0.
OmrSheetResult flatSheet() {
    OmrSheetResult r;
    r.id = QStringLiteral("flat");
    r.studentNumber = QStringLiteral("10001");
    r.booklet = QStringLiteral("A");
    r.answerKey = {1, 4, 2};
    r.choiceCount = 5;
    // Against the key [1, 4, 2] this gives two correct and one blank. With nothing wrong there is
    // no penalty, and the net score is 2.0.
    r.detectedChoices = {1, std::nullopt, 2};
    r.correctCount = 2;
    r.blankCount = 1;
    r.netScore = 2.0;
    r.suspectStrips = {strip(1), strip(0)};
    r.synced = true;
    return r;
}

OmrSectionResult section(int sectionIndex, int length, int fill) {
    OmrSectionResult s;
    s.sectionIndex = sectionIndex;
    s.name = QStringLiteral("Bölüm %1").arg(sectionIndex);
    s.questionCount = length;
    s.choiceCount = 5;
    for (int i = 0; i < length; ++i) {
        // A fill of 0 is an answer, the first choice; a blank would be std::nullopt.
        s.detectedChoices.append(fill);
    }
    return s;
}

// Sections of lengths 10 (index 7) and 5 (index 3), all answered 0; key all 0 for 15 questions.
OmrSheetResult sectionSheet() {
    OmrSheetResult r;
    r.id = QStringLiteral("sections");
    // Sheet-wide numbering follows the position in this list, not sectionIndex: questions 0–9
    // belong to section 7 and 10–14 to section 3.
    r.sections = {section(7, 10, 0), section(3, 5, 0)};
    // Has to come after the sections are set, because the 15 choices are gathered from them.
    r.detectedChoices = r.effectiveChoices();
    r.answerKey = ChoiceList(15, 0);
    r.choiceCount = 5;
    r.correctCount = 15;
    r.netScore = 15.0;
    // Question 12 is entry 2 of the second section, and question 2 is entry 2 of the first. An
    // edit that mixed up the two numberings would close the wrong strip.
    r.suspectStrips = {strip(12), strip(2)};
    return r;
}

} // namespace

TEST_F(StoreEditingTest, ChoiceEditRescoresAndResolvesTheStrip) {
    add(flatSheet());
    // Choice 4 matches the key of question 1, so the former blank turns into the third correct
    // answer.
    store.updateQuestionChoice(QStringLiteral("flat"), 1, 4);
    const OmrSheetResult r = stored(QStringLiteral("flat"));
    EXPECT_EQ(r.detectedChoices, (ChoiceList{1, 4, 2}));
    EXPECT_EQ(r.correctCount, 3);
    EXPECT_EQ(r.wrongCount, 0);
    EXPECT_EQ(r.blankCount, 0);
    EXPECT_DOUBLE_EQ(r.netScore, 3.0);
    // The strips are indexed by their place in the list: entry 0 belongs to question 1, entry 1 to
    // question 0.
    ASSERT_EQ(r.suspectStrips.size(), 2);
    EXPECT_TRUE(r.suspectStrips[0].resolved);
    EXPECT_EQ(r.suspectStrips[0].resolvedChoice, 4);
    EXPECT_TRUE(r.suspectStrips[1].isOpen()) << "a strip on another question stays open";
    EXPECT_EQ(notifications, 1);
}

TEST_F(StoreEditingTest, BlankChoiceClosesTheStripAndCountsBlank) {
    OmrSheetResult sheet = flatSheet();
    sheet.suspectStrips = {strip(0, 3)};
    add(sheet);
    store.updateQuestionChoice(QStringLiteral("flat"), 0, std::nullopt);
    const OmrSheetResult r = stored(QStringLiteral("flat"));
    EXPECT_EQ(r.detectedChoices, (ChoiceList{std::nullopt, std::nullopt, 2}));
    // Question 2 is the one correct answer left; questions 0 and 1 are both blank now.
    EXPECT_EQ(r.correctCount, 1);
    EXPECT_EQ(r.blankCount, 2);
    ASSERT_EQ(r.suspectStrips.size(), 1);
    EXPECT_TRUE(r.suspectStrips[0].resolved);
    EXPECT_EQ(r.suspectStrips[0].resolvedChoice, 3) << "resolving as blank keeps the earlier pick";
}

TEST_F(StoreEditingTest, QuestionBeyondTheChoicesStillResolvesAndRescores) {
    OmrSheetResult sheet = flatSheet();
    sheet.suspectStrips = {strip(7)};
    // Figures that do not match the choices show that a re-score happened.
    sheet.correctCount = 0;
    sheet.wrongCount = 9;
    add(sheet);
    store.updateQuestionChoice(QStringLiteral("flat"), 7, 1);
    const OmrSheetResult r = stored(QStringLiteral("flat"));
    // Index 7 lies past the three choices. The list is neither extended nor changed, yet the strip
    // closes and the score is renewed.
    EXPECT_EQ(r.detectedChoices, (ChoiceList{1, std::nullopt, 2}));
    EXPECT_EQ(r.correctCount, 2);
    EXPECT_EQ(r.wrongCount, 0);
    EXPECT_EQ(r.blankCount, 1);
    EXPECT_TRUE(r.suspectStrips[0].resolved);
}

TEST_F(StoreEditingTest, WithoutAnyChoicesTheFiguresStay) {
    OmrSheetResult sheet = flatSheet();
    // With no choices and no sections there is nothing to score, and a new score would wipe out
    // the 5 set below.
    sheet.detectedChoices = {};
    sheet.correctCount = 5;
    add(sheet);
    store.updateQuestionChoice(QStringLiteral("flat"), 0, 1);
    EXPECT_EQ(stored(QStringLiteral("flat")).correctCount, 5);
    EXPECT_EQ(notifications, 1);
}

TEST_F(StoreEditingTest, SheetWideAndSectionEditsReachTheSameEntry) {
    add(sectionSheet());
    store.updateQuestionChoice(QStringLiteral("sections"), 12, 4);
    OmrSheetResult r = stored(QStringLiteral("sections"));
    // Question 12 minus the 10 questions of the first section is entry 2 of the second. The edit
    // has to be written there and to the flat list, or the two would disagree.
    EXPECT_EQ(r.sections[1].detectedChoices[2], 4);
    EXPECT_EQ(r.sections[0].detectedChoices, ChoiceList(10, 0));
    EXPECT_EQ(r.detectedChoices[12], 4);
    // The key is 0 throughout, so the single 4 turns one of 15 correct answers into a wrong one.
    EXPECT_EQ(r.correctCount, 14);
    EXPECT_EQ(r.wrongCount, 1);
    EXPECT_TRUE(r.suspectStrips[0].resolved);
    EXPECT_FALSE(r.suspectStrips[1].resolved);

    add(sectionSheet());
    // Two results now share the id "sections"; edits go to the first (the newest).
    store.updateSectionQuestionChoice(QStringLiteral("sections"), 3, 2, 1);
    r = store.results().first();
    // The argument 3 is matched against sectionIndex, which here is the section at position 1.
    EXPECT_EQ(r.sections[1].detectedChoices[2], 1);
    EXPECT_EQ(r.detectedChoices.size(), 15);
    EXPECT_EQ(r.detectedChoices[12], 1);
    EXPECT_TRUE(r.suspectStrips[0].resolved) << "sheet-wide index 10 + 2";
    EXPECT_EQ(r.suspectStrips[0].resolvedChoice, 1);
    EXPECT_FALSE(r.suspectStrips[1].resolved);
    EXPECT_EQ(r.correctCount, 15) << "a section edit does not re-score";
    EXPECT_EQ(r.wrongCount, 0);
    EXPECT_EQ(store.results()[1].sections[1].detectedChoices[2], 4) << "the older result is untouched";
    // Adding the second sheet reset the counter, so this covers the section edit alone.
    EXPECT_EQ(notifications, 1);
}

TEST_F(StoreEditingTest, SectionEditOfAnUnknownSectionOrIndex) {
    add(sectionSheet());
    // No section 9: nothing changes, the sheet-wide index counts all sections (15 + 0 = 15).
    OmrSheetResult sheet = sectionSheet();
    sheet.id = QStringLiteral("other");
    // Question 15 does not exist on the sheet; the strip is there to show which sheet-wide index
    // the store works out.
    sheet.suspectStrips = {strip(15)};
    add(sheet);
    store.updateSectionQuestionChoice(QStringLiteral("other"), 9, 0, 2);
    OmrSheetResult r = stored(QStringLiteral("other"));
    EXPECT_EQ(r.effectiveChoices(), ChoiceList(15, 0));
    EXPECT_TRUE(r.suspectStrips[0].resolved);

    // Section 3 has entries 0 to 4, so 5 is one past its end and must not spill over into another
    // entry.
    store.updateSectionQuestionChoice(QStringLiteral("sections"), 3, 5, 2);
    EXPECT_EQ(stored(QStringLiteral("sections")).effectiveChoices(), ChoiceList(15, 0));
}

TEST_F(StoreEditingTest, RescoringUsesThePenaltyOfTheTemplateActiveNow) {
    OmrSheetResult sheet = flatSheet();
    sheet.answerKey = {1, 1, 1, 1, 1, 1, 1, 1};
    // Five answers match the key and three do not, which gives a penalty of 3/4 or 3/3 depending
    // on the template.
    sheet.detectedChoices = {1, 1, 1, 1, 1, 2, 2, 2};
    add(sheet);
    ASSERT_EQ(store.activeTemplate().wrongsPerPenalty, 4.0);
    // Question 4 already holds 1. The edit changes no answer and serves to trigger the scoring: 5
    // − 0.75 = 4.25.
    store.updateQuestionChoice(QStringLiteral("flat"), 4, 1);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("flat")).netScore, 5.0 - 3.0 / 4.0);

    store.selectTemplate(QStringLiteral("lgs-omr97"));
    ASSERT_EQ(store.activeTemplate().wrongsPerPenalty, 3.0);
    store.updateQuestionChoice(QStringLiteral("flat"), 4, 1);
    const OmrSheetResult r = stored(QStringLiteral("flat"));
    EXPECT_DOUBLE_EQ(r.netScore, 5.0 - 3.0 / 3.0);
    EXPECT_EQ(r.correctCount, 5) << "the stored key of 8 questions, not the template's 20";
    // Scoring against the template's 20 questions would have left 12 blanks.
    EXPECT_EQ(r.blankCount, 0);
}

TEST_F(StoreEditingTest, EvaluationTemplateTakesTheActiveKeyWhenTheResultHasNone) {
    OmrSheetResult sheet = flatSheet();
    sheet.answerKey = {};
    sheet.choiceCount = 4;
    const ExamTemplate active = store.activeTemplate();
    const ExamTemplate evaluation = store._buildEvalTemplate(sheet);
    EXPECT_EQ(evaluation.answerKey, active.answerKey);
    // The question count follows the key in use: 30 here from the active template, 3 below from
    // the sheet's own key.
    EXPECT_EQ(evaluation.questionCount, active.answerKey.size());
    // The sheet's choice count wins over the 5 of the active template.
    EXPECT_EQ(evaluation.choiceCount, 4);
    EXPECT_EQ(evaluation.templateId, active.templateId);
    EXPECT_EQ(evaluation.templateTitle, active.templateTitle);
    EXPECT_EQ(evaluation.paperLabel, active.paperLabel);
    EXPECT_EQ(evaluation.formFamily, active.formFamily);
    EXPECT_EQ(store._buildEvalTemplate(flatSheet()).questionCount, 3);
}

TEST_F(StoreEditingTest, MetadataIsTrimmedAndClearsSynced) {
    OmrSheetResult sheet = flatSheet();
    sheet.tcKimlikNo = QStringLiteral("12345678901");
    add(sheet);
    store.updateSheetMetadata(QStringLiteral("flat"), QStringLiteral(" 2041 "), QStringLiteral("  Ece Kaya"),
                              QStringLiteral(" B "));
    OmrSheetResult r = stored(QStringLiteral("flat"));
    EXPECT_EQ(r.studentNumber, QStringLiteral("2041"));
    EXPECT_EQ(r.studentName, QStringLiteral("Ece Kaya"));
    EXPECT_EQ(r.booklet, QStringLiteral("B"));
    EXPECT_EQ(r.tcKimlikNo, QStringLiteral("12345678901")) << "not given: kept";
    EXPECT_FALSE(r.synced);

    store.updateSheetMetadata(QStringLiteral("flat"), QStringLiteral("2041"), QStringLiteral("Ece Kaya"),
                              QStringLiteral("B"), QStringLiteral("   "));
    // Leaving the argument out and passing blanks differ: the first keeps the stored number, the
    // second clears it.
    EXPECT_EQ(stored(QStringLiteral("flat")).tcKimlikNo, QString()) << "given empty: stored empty";
    EXPECT_EQ(notifications, 2);
}

// A delivered result that the user corrects differs from what the webhook holds: every kind of edit
// clears synced, so the next sync sends the corrected result and marks it again.
TEST_F(StoreEditingTest, EveryEditLeavesTheResultForTheNextSync) {
    struct Case {
        const char* name;
        std::function<void(VelumoStore&, const QString&)> edit;
    };
    const std::vector<Case> cases = {
        {"sheet-wide choice", [](VelumoStore& s, const QString& id) { s.updateQuestionChoice(id, 1, 4); }},
        {"choice set blank", [](VelumoStore& s, const QString& id) { s.updateQuestionChoice(id, 0, std::nullopt); }},
        {"section choice", [](VelumoStore& s, const QString& id) { s.updateSectionQuestionChoice(id, 3, 2, 1); }},
        {"identity",
         [](VelumoStore& s, const QString& id) {
             s.updateSheetMetadata(id, QStringLiteral("2041"), QStringLiteral("Ece"), QStringLiteral("B"));
         }},
    };
    for (const Case& c : cases) {
        // Taken by value because the loop body changes the sheet. On the flat sheet the section
        // edit finds no section 3, and it must still clear the flag and notify.
        for (OmrSheetResult sheet : {flatSheet(), sectionSheet()}) {
            sheet.synced = true;
            add(sheet);
            c.edit(store, sheet.id);
            // The ids repeat as sheets pile up over the cases; the first entry is the one just
            // added and edited.
            EXPECT_FALSE(store.results().first().synced) << c.name << " on " << sheet.id.toStdString();
            EXPECT_EQ(notifications, 1) << c.name;
        }
    }
}

TEST_F(StoreEditingTest, UnknownIdChangesNothingAndNotifiesNobody) {
    add(flatSheet());
    store.updateQuestionChoice(QStringLiteral("nope"), 0, 1);
    store.updateSectionQuestionChoice(QStringLiteral("nope"), 0, 0, 1);
    store.updateSheetMetadata(QStringLiteral("nope"), QStringLiteral("1"), QStringLiteral("x"),
                              QStringLiteral("A"));
    // A rescan of an unknown id ends with false and must not show a running state, which would
    // raise the counter checked below.
    EXPECT_FALSE(
        test_support::awaitTask(store.rescanWithCorners({0, 0, 1, 0, 1, 1, 0, 1}, QStringLiteral("nope"))));
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(stored(QStringLiteral("flat")).detectedChoices, flatSheet().detectedChoices);
}
