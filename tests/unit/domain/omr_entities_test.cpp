/*
 * Pins down the values that sheets, sections and suspect strips derive from their fields, and what
 * their copy functions keep or replace. Choices flow upwards: a sheet joins the choices of its
 * sections, uses its own detectedChoices only when it has no sections, and derives counts and the
 * answer map from the result. Unread identity fields and open strips together decide whether a
 * sheet has suspects. The copy tests start from one fully filled sheet and compare it field by
 * field, and the last test reads values by name through Qt's meta-object system.
 */
#include "omr_domain/entities/omr_entities.h"
#include "qt_test_printers.h"

#include <QMetaProperty>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// One constant serves both as an empty Choice and as an empty optional letter in the tables below.
constexpr std::nullopt_t none = std::nullopt;

// Builds the expected map with question numbers as text, counting from 1: A and none give "1" with
// A and "2" with no letter. The entries keep their order, so a comparison also checks the
// numbering.
AnswersMap answers(std::initializer_list<std::optional<QString>> letters) {
    AnswersMap map;
    int number = 1;
    for (const auto& letter : letters) {
        map.append({QString::number(number++), letter});
    }
    return map;
}

OmrSectionResult section(int index, ChoiceList choices) {
    // Members are initialised in the order written, so the size is read before the last line moves
    // the choices away. The name counts from 1: index 0 is "Bölüm 1".
    return OmrSectionResult{.sectionIndex = index,
                            .name = QStringLiteral("Bölüm %1").arg(index + 1),
                            .questionCount = static_cast<int>(choices.size()),
                            .choiceCount = 5,
                            .detectedChoices = std::move(choices)};
}

// ---- letters and labels ----------------------------------------------------------------------------

TEST(ChoiceLetters, OnlyZeroToFourHaveALetter) {
    const struct {
        Choice choice;
        std::optional<QString> letter;
        QString letterOrDash;
    } cases[] = {
        {0, QStringLiteral("A"), QStringLiteral("A")},
        {1, QStringLiteral("B"), QStringLiteral("B")},
        {2, QStringLiteral("C"), QStringLiteral("C")},
        {3, QStringLiteral("D"), QStringLiteral("D")},
        {4, QStringLiteral("E"), QStringLiteral("E")},
        {5, none, QStringLiteral("-")},
        {7, none, QStringLiteral("-")},
        {-1, none, QStringLiteral("-")},
        {none, none, QStringLiteral("-")},
    };
    for (const auto& c : cases) {
        // -999 only marks the case without a choice in the trace, apart from the real value -1.
        SCOPED_TRACE(c.choice ? *c.choice : -999);
        // choiceLetter takes a plain number, so a missing choice can be tried only on
        // choiceLetterOrDash.
        if (c.choice) {
            EXPECT_EQ(choiceLetter(*c.choice), c.letter);
        }
        EXPECT_EQ(choiceLetterOrDash(c.choice), c.letterOrDash);
    }
}

TEST(FormFamilyLabels, CardAndDialogLabelsAndDialogOrder) {
    const struct {
        FormFamily family;
        const char* card;
        const char* dialog;
    } cases[] = {
        {FormFamily::sekonicTiming, "Sekonic .FMT", "Sekonic Timing"},
        {FormFamily::kttTiming, "Matbu KTT", "KTT Matbu Timing"},
        {FormFamily::kttFiducial, "4-Köşe Fiducial", "KTT 4-Köşe Fiducial"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formFamilyCardLabel(c.family), QString::fromUtf8(c.card));
        EXPECT_EQ(formFamilyDialogLabel(c.family), QString::fromUtf8(c.dialog));
        // The label read through a template has to agree with the free function for the same
        // family.
        const ExamTemplate examTemplate{.formFamily = c.family};
        EXPECT_EQ(examTemplate.formFamilyCardLabel(), QString::fromUtf8(c.card));
    }
    // The dialog order is not the order of the table above: kttFiducial comes before kttTiming.
    const QList<FormFamily> expectedOrder{FormFamily::sekonicTiming, FormFamily::kttFiducial,
                                          FormFamily::kttTiming};
    EXPECT_EQ(formFamilyDialogOrder(), expectedOrder);
}

TEST(SuspectKindLabels, TurkishLabels) {
    EXPECT_EQ(suspectKindLabel(SuspectKind::doubleMark), QStringLiteral("Çift İşaret"));
    EXPECT_EQ(suspectKindLabel(SuspectKind::faintSecond), QStringLiteral("Şüpheli Çift İşaret"));
    EXPECT_EQ(suspectKindLabel(SuspectKind::ambiguous), QStringLiteral("Şüpheli"));
}

// ---- section derived values ------------------------------------------------------------------------

TEST(OmrSectionResult, DerivedValues) {
    // Only a missing choice counts as empty. For {0, none} that is one marked and one empty, and
    // the text keeps a dash so that each question holds its place.
    const struct {
        ChoiceList choices;
        int marked;
        int empty;
        QString answersString;
        AnswersMap answersMap;
    } cases[] = {
        {{}, 0, 0, QString(), {}},
        {{0, none}, 1, 1, QStringLiteral("A-"), answers({QStringLiteral("A"), none})},
        {{1, 2, 3},
         3,
         0,
         QStringLiteral("BCD"),
         answers({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})},
        // Unlettered values count as marked but print as "-" and map to none.
        {{7, 4, -1}, 3, 0, QStringLiteral("-E-"), answers({none, QStringLiteral("E"), none})},
        {{none, none}, 0, 2, QStringLiteral("--"), answers({none, none})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answersString.toStdString());
        const OmrSectionResult s = section(0, c.choices);
        EXPECT_EQ(s.markedCount(), c.marked);
        EXPECT_EQ(s.emptyCount(), c.empty);
        EXPECT_EQ(s.answersString(), c.answersString);
        EXPECT_EQ(s.answersMap(), c.answersMap);
    }
}

TEST(OmrSectionResult, CopyWithReplacesOnlyTheChoices) {
    const OmrSectionResult original = section(3, {0, 1});
    const OmrSectionResult copy = original.copyWith({none, 4, 2});
    EXPECT_EQ(copy.detectedChoices, (ChoiceList{none, 4, 2}));
    EXPECT_EQ(copy.sectionIndex, 3);
    EXPECT_EQ(copy.name, original.name);
    // Still 2 although three choices are now stored: copyWith does not recount the questions.
    EXPECT_EQ(copy.questionCount, 2);
    EXPECT_EQ(copy.choiceCount, 5);
    EXPECT_EQ(original.detectedChoices, (ChoiceList{0, 1}));
}

// ---- sheet derived values --------------------------------------------------------------------------

TEST(OmrSheetResult, ChoiceDerivedValues) {
    // Sections are joined with "|" even when one is empty, so {1}, {} and {2, 3} print as "B||CD",
    // while the answer map numbers straight on from 1 to 3. When no choices result, the marked
    // count is correct plus wrong, 3 + 1 = 4 in the second case, and the empty count is the blank
    // figure.
    const struct {
        const char* name;
        QList<OmrSectionResult> sections;
        ChoiceList detectedChoices;
        int correct, wrong, blank;
        ChoiceList effective;
        int marked;
        int empty;
        QString answersString;
        AnswersMap answersMap;
    } cases[] = {
        {"two sections, the second empty",
         {section(0, {0, none}), section(1, {})},
         {},
         0,
         0,
         0,
         {0, none},
         1,
         1,
         QStringLiteral("A-|"),
         answers({QStringLiteral("A"), none})},
        {"no choices at all falls back to the scoring figures", {}, {}, 3, 1, 2, {}, 4, 2, QString(), {}},
        {"single grid with an unlettered value",
         {},
         {7, none, 2},
         0,
         0,
         0,
         {7, none, 2},
         2,
         1,
         QStringLiteral("--C"),
         answers({none, none, QStringLiteral("C")})},
        {"sections win over detectedChoices and number across the sheet",
         {section(0, {1}), section(1, {}), section(2, {2, 3})},
         {4, 4, 4, 4, 4},
         9,
         9,
         9,
         {1, 2, 3},
         3,
         0,
         QStringLiteral("B||CD"),
         answers({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})},
        {"only empty sections: separators stay, counts come from the figures",
         {section(0, {}), section(1, {})},
         {1, 2},
         5,
         2,
         1,
         {},
         7,
         1,
         QStringLiteral("|"),
         {}},
    };
    // In the last case the sections hold nothing, yet detectedChoices {1, 2} stays unused: having
    // sections at all is enough to rule it out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OmrSheetResult r{.correctCount = c.correct,
                               .wrongCount = c.wrong,
                               .blankCount = c.blank,
                               .sections = c.sections,
                               .detectedChoices = c.detectedChoices};
        EXPECT_EQ(r.effectiveChoices(), c.effective);
        EXPECT_EQ(r.markedCount(), c.marked);
        EXPECT_EQ(r.emptyCount(), c.empty);
        EXPECT_EQ(r.answersString(), c.answersString);
        EXPECT_EQ(r.answersMap(), c.answersMap);
    }
}

TEST(OmrSheetResult, MissingIdentity) {
    // Surrounding white space is ignored, so a tab, a dash and a line break still mean an unread
    // number. "0" is a number that was read. With both fields missing one combined label is
    // expected, not two.
    const struct {
        QString studentNumber;
        QString booklet;
        bool missingNumber;
        bool missingBooklet;
        std::optional<QString> label;
    } cases[] = {
        {QStringLiteral("12345"), QStringLiteral("A"), false, false, none},
        {QStringLiteral("0"), QStringLiteral("B"), false, false, none},
        {QStringLiteral(" ? "), QStringLiteral("A"), true, false, QStringLiteral("Şüpheli (No Okunamadı)")},
        {QStringLiteral("\t-\n"), QStringLiteral("A"), true, false, QStringLiteral("Şüpheli (No Okunamadı)")},
        {QString(), QStringLiteral("A"), true, false, QStringLiteral("Şüpheli (No Okunamadı)")},
        {QStringLiteral("12345"), QStringLiteral(" "), false, true, QStringLiteral("Şüpheli (Kitapçık Yok)")},
        {QStringLiteral("12345"), QStringLiteral("-"), false, true, QStringLiteral("Şüpheli (Kitapçık Yok)")},
        {QStringLiteral("?"), QStringLiteral("-"), true, true,
         QStringLiteral("Şüpheli (No ve Kitapçık Yok)")},
        // Only a lone "-" or "?" marks an unread field.
        {QStringLiteral("??"), QStringLiteral("--"), false, false, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.studentNumber + u'/' + c.booklet).toStdString());
        const OmrSheetResult r{.studentNumber = c.studentNumber, .booklet = c.booklet};
        EXPECT_EQ(r.isMissingStudentNumber(), c.missingNumber);
        EXPECT_EQ(r.isMissingBooklet(), c.missingBooklet);
        EXPECT_EQ(r.hasMissingIdentity(), c.missingNumber || c.missingBooklet);
        EXPECT_EQ(r.missingIdentityLabel(), c.label);
        // These sheets have no strips, so the answer rests on the identity fields alone.
        EXPECT_EQ(r.hasSuspects(), c.missingNumber || c.missingBooklet);
    }
}

TEST(OmrSheetResult, HasSuspectsCountsOnlyOpenStrips) {
    // A strip is open while it has neither the resolved flag nor a picked choice; either one
    // closes it. The three strips cover both ways of closing and the open state.
    const SuspectStrip open{.questionIndex = 1};
    const SuspectStrip resolvedBlank{.questionIndex = 2, .resolved = true};
    const SuspectStrip pickedNotFlagged{.questionIndex = 3, .resolvedChoice = 2};
    // The case with an unread booklet has its only strip closed and still counts as suspect,
    // because identity and strips are checked independently.
    const struct {
        const char* name;
        QList<SuspectStrip> strips;
        QString booklet;
        bool hasSuspects;
    } cases[] = {
        {"no strips", {}, QStringLiteral("A"), false},
        {"one open strip", {open}, QStringLiteral("A"), true},
        {"resolved as blank", {resolvedBlank}, QStringLiteral("A"), false},
        {"resolved as blank, booklet unread", {resolvedBlank}, QStringLiteral("-"), true},
        {"choice picked without the resolved flag", {pickedNotFlagged}, QStringLiteral("A"), false},
        {"one closed, one open", {resolvedBlank, open}, QStringLiteral("A"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The student number is set so that a missing one cannot make a case suspect by itself.
        const OmrSheetResult r{
            .studentNumber = QStringLiteral("1"), .booklet = c.booklet, .suspectStrips = c.strips};
        EXPECT_EQ(r.hasSuspects(), c.hasSuspects);
    }
    // Five strips go in and two come out, in their original order. open.copyWith(none) is closed
    // by the copying itself, although no choice was picked.
    const OmrSheetResult mixed{.suspectStrips = {open, resolvedBlank, pickedNotFlagged, open.copyWith(none),
                                                 SuspectStrip{.questionIndex = 9}}};
    const QList<SuspectStrip> stillOpen = mixed.openSuspectStrips();
    ASSERT_EQ(stillOpen.size(), 2);
    EXPECT_EQ(stillOpen[0].questionIndex, 1);
    EXPECT_EQ(stillOpen[1].questionIndex, 9);
    EXPECT_TRUE(open.isOpen());
    EXPECT_FALSE(resolvedBlank.isOpen());
    EXPECT_FALSE(pickedNotFlagged.isOpen());
}

TEST(OmrSheetResult, CornersSourceAndEngineNote) {
    // The comparison is exact: "Manual" with a capital letter does not count, and neither does a
    // missing source.
    const struct {
        std::optional<QString> cornersSource;
        bool manual;
    } cases[] = {{QStringLiteral("manual"), true},
                 {QStringLiteral("auto"), false},
                 {QStringLiteral("Manual"), false},
                 {none, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(OmrSheetResult{.cornersSource = c.cornersSource}.hasManualCorners(), c.manual);
    }
    // The two sheets differ only in their note, so the note text is what decides.
    EXPECT_TRUE(OmrSheetResult{.engineNote = QStringLiteral("OpenCV Multi-Grid Homography + Bubble CV")}
                    .isEngineRead());
    EXPECT_FALSE(
        OmrSheetResult{.engineNote = QStringLiteral("Velumo Mobil Kamera OMR Motoru")}.isEngineRead());
}

// ---- copies ----------------------------------------------------------------------------------------

TEST(SuspectStrip, CopyWithAlwaysResolves) {
    const struct {
        Choice before;
        bool resolvedBefore;
        Choice given;
        Choice after;
    } cases[] = {
        {none, false, 3, 3},
        {none, false, none, none}, // resolving as blank closes the strip, choice stays none
        {2, false, none, 2},       // without a value the old choice stays
        {2, true, 0, 0},
    };
    // The last row gives 0, which is choice A. It has to replace the old 2 and must not be
    // mistaken for no value given.
    for (const auto& c : cases) {
        // The remaining fields are filled in as well, so that one lost in the copy shows up in the
        // checks below. The patch is given with its length because it holds raw bytes, not text.
        const SuspectStrip strip{.questionIndex = 4,
                                 .patch = QByteArray("\x01\x02", 2),
                                 .resolvedChoice = c.before,
                                 .resolved = c.resolvedBefore,
                                 .kind = SuspectKind::faintSecond,
                                 .choices = {0, 2},
                                 .levels = {0.8, 0.4}};
        const SuspectStrip copy = strip.copyWith(c.given);
        EXPECT_EQ(copy.resolvedChoice, c.after);
        EXPECT_TRUE(copy.resolved);
        EXPECT_FALSE(copy.isOpen());
        EXPECT_EQ(copy.questionIndex, 4);
        EXPECT_EQ(copy.patch, strip.patch);
        EXPECT_EQ(copy.kind, SuspectKind::faintSecond);
        EXPECT_EQ(copy.choices, strip.choices);
        EXPECT_EQ(copy.levels, strip.levels);
        // Checked last, after the copy was made, since copyWith must return a new strip and not
        // alter the one it is called on.
        EXPECT_EQ(strip.resolvedChoice, c.before) << "the original is left as it was";
    }
}

OmrSheetResult fullResult() {
    // Sets every field that expectSameFields compares. A new field should be added in both places
    // and in the copy tests, or its loss would go unseen. Each call builds a fresh value, so a
    // test can call it again to prove that its own original was not altered.
    return OmrSheetResult{
        .id = QStringLiteral("r1"),
        .studentNumber = QStringLiteral("1001"),
        .studentName = QStringLiteral("Ayşe"),
        .booklet = QStringLiteral("A"),
        .correctCount = 1,
        .wrongCount = 2,
        .blankCount = 3,
        .netScore = 0.5,
        .processingMs = 120,
        .suspectStrips = {SuspectStrip{.questionIndex = 1}},
        .synced = true,
        .imagePath = QStringLiteral("/tmp/a.jpg"),
        .flatImagePath = QStringLiteral("/tmp/a_flat.jpg"),
        .overlayImagePath = QStringLiteral("/tmp/a_overlay.jpg"),
        .sections = {section(0, {0})},
        .detectedChoices = {0},
        .answerKey = {0, 1},
        .choiceCount = 5,
        .engineNote = QStringLiteral("OpenCV"),
        .paperCorners = QList<double>{0, 0, 1, 0, 1, 1, 0, 1},
        .cornersSource = QStringLiteral("auto"),
        .tcKimlikNo = QStringLiteral("10000000146"),
        .qrCode = QStringLiteral("QR-1"),
        .detectedFields = {OmrDetectedField{.kind = QStringLiteral("booklet")}},
    };
}

// Every field, so that a forgotten one in copyWith shows up by name.
void expectSameFields(const OmrSheetResult& a, const OmrSheetResult& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.studentNumber, b.studentNumber);
    EXPECT_EQ(a.studentName, b.studentName);
    EXPECT_EQ(a.booklet, b.booklet);
    EXPECT_EQ(a.correctCount, b.correctCount);
    EXPECT_EQ(a.wrongCount, b.wrongCount);
    EXPECT_EQ(a.blankCount, b.blankCount);
    EXPECT_EQ(a.netScore, b.netScore);
    EXPECT_EQ(a.processingMs, b.processingMs);
    // Stops this helper when the lengths differ, since the loop would otherwise index past the end
    // of the shorter list. The calling test itself goes on.
    ASSERT_EQ(a.suspectStrips.size(), b.suspectStrips.size());
    for (qsizetype i = 0; i < a.suspectStrips.size(); ++i) {
        // Strips are matched by question index alone; a difference in their other fields would not
        // be noticed here.
        EXPECT_EQ(a.suspectStrips[i].questionIndex, b.suspectStrips[i].questionIndex);
    }
    EXPECT_EQ(a.synced, b.synced);
    EXPECT_EQ(a.imagePath, b.imagePath);
    EXPECT_EQ(a.flatImagePath, b.flatImagePath);
    EXPECT_EQ(a.overlayImagePath, b.overlayImagePath);
    ASSERT_EQ(a.sections.size(), b.sections.size());
    for (qsizetype i = 0; i < a.sections.size(); ++i) {
        // Only the choices of a section are compared, not its name or counts.
        EXPECT_EQ(a.sections[i].detectedChoices, b.sections[i].detectedChoices);
    }
    EXPECT_EQ(a.detectedChoices, b.detectedChoices);
    EXPECT_EQ(a.answerKey, b.answerKey);
    EXPECT_EQ(a.choiceCount, b.choiceCount);
    EXPECT_EQ(a.engineNote, b.engineNote);
    EXPECT_EQ(a.paperCorners, b.paperCorners);
    EXPECT_EQ(a.cornersSource, b.cornersSource);
    EXPECT_EQ(a.tcKimlikNo, b.tcKimlikNo);
    EXPECT_EQ(a.qrCode, b.qrCode);
    ASSERT_EQ(a.detectedFields.size(), b.detectedFields.size());
    for (qsizetype i = 0; i < a.detectedFields.size(); ++i) {
        EXPECT_EQ(a.detectedFields[i].kind, b.detectedFields[i].kind);
    }
}

TEST(OmrSheetResultCopyWith, NothingGivenKeepsEveryField) {
    // An empty set of changes must act as a plain copy.
    expectSameFields(fullResult().copyWith({}), fullResult());
}

TEST(OmrSheetResultCopyWith, EveryGivenValueReplacesItsField) {
    const OmrSheetResult original = fullResult();
    // Each value given here differs from the one in fullResult(), so a field that copyWith fails
    // to take over cannot match by chance.
    const OmrSheetResult copy = original.copyWith({
        .studentNumber = QStringLiteral("2002"),
        .studentName = QStringLiteral("Mehmet"),
        .booklet = QStringLiteral("B"),
        .correctCount = 10,
        .wrongCount = 20,
        .blankCount = 30,
        .netScore = 5.0,
        .processingMs = 999,
        .suspectStrips =
            QList<SuspectStrip>{SuspectStrip{.questionIndex = 7}, SuspectStrip{.questionIndex = 8}},
        .synced = false,
        .flatImagePath = QStringLiteral("/tmp/b_flat.jpg"),
        .overlayImagePath = QStringLiteral("/tmp/b_overlay.jpg"),
        .sections = QList<OmrSectionResult>{section(0, {1}), section(1, {2})},
        .detectedChoices = ChoiceList{1, 2},
        .engineNote = QStringLiteral("Fallback (OpenCV yok)"),
        .paperCorners = QList<double>{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9},
        .cornersSource = QStringLiteral("manual"),
        .tcKimlikNo = QStringLiteral("20000000000"),
        .qrCode = QStringLiteral("QR-2"),
        .detectedFields = QList<OmrDetectedField>{},
    });
    // The expected sheet starts as the original and gets the same values by plain assignment,
    // without copyWith, so the two ways check each other.
    OmrSheetResult expected = original;
    expected.studentNumber = QStringLiteral("2002");
    expected.studentName = QStringLiteral("Mehmet");
    expected.booklet = QStringLiteral("B");
    expected.correctCount = 10;
    expected.wrongCount = 20;
    expected.blankCount = 30;
    expected.netScore = 5.0;
    expected.processingMs = 999;
    expected.suspectStrips = {SuspectStrip{.questionIndex = 7}, SuspectStrip{.questionIndex = 8}};
    expected.synced = false;
    expected.flatImagePath = QStringLiteral("/tmp/b_flat.jpg");
    expected.overlayImagePath = QStringLiteral("/tmp/b_overlay.jpg");
    expected.sections = {section(0, {1}), section(1, {2})};
    expected.detectedChoices = {1, 2};
    expected.engineNote = QStringLiteral("Fallback (OpenCV yok)");
    expected.paperCorners = QList<double>{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9};
    expected.cornersSource = QStringLiteral("manual");
    expected.tcKimlikNo = QStringLiteral("20000000000");
    expected.qrCode = QStringLiteral("QR-2");
    // An empty list that is given does replace the old one, which held one field. Leaving the
    // member out would have kept it.
    expected.detectedFields = {};
    // id, imagePath, answerKey and choiceCount always carry over.
    expectSameFields(copy, expected);
    // The source of the copy must be unchanged, so it is compared with a newly built sheet.
    expectSameFields(original, fullResult());
}

TEST(OmrSheetResultCopyWith, NoneCannotClearButEmptyTextIsStored) {
    const OmrSheetResult original = fullResult();
    // In the changes none means "not given", the same as leaving the member out, so an optional
    // field that has a value cannot be reset to none this way.
    const OmrSheetResult notCleared =
        original.copyWith({.flatImagePath = none, .tcKimlikNo = none, .qrCode = none});
    EXPECT_EQ(notCleared.flatImagePath, original.flatImagePath);
    EXPECT_EQ(notCleared.tcKimlikNo, original.tcKimlikNo);
    EXPECT_EQ(notCleared.qrCode, original.qrCode);

    // QString() is an empty text but still a given value. The field therefore ends up set and
    // empty, which is why has_value is checked before the text.
    const OmrSheetResult emptied = original.copyWith({.tcKimlikNo = QString()});
    ASSERT_TRUE(emptied.tcKimlikNo.has_value());
    EXPECT_TRUE(emptied.tcKimlikNo->isEmpty());

    // false for synced has to be told apart from a value that was not given: the original is true
    // and the copy must be false, while the fields not named stay as they were.
    const OmrSheetResult partial = original.copyWith({.booklet = "B", .synced = false});
    OmrSheetResult expected = original;
    expected.booklet = QStringLiteral("B");
    expected.synced = false;
    expectSameFields(partial, expected);
}

// QML reads the values through their gadget properties; a misdeclared property would read as invalid.
TEST(GadgetProperties, DerivedValuesAreReadable) {
    // The unread number "?" is what makes hasSuspects true below, as this sheet has no strips. The
    // choices {0, none} give "A-" and one marked answer.
    const OmrSheetResult r{.studentNumber = QStringLiteral("?"),
                           .booklet = QStringLiteral("A"),
                           .detectedChoices = {0, std::nullopt},
                           .cornersSource = QStringLiteral("manual")};
    const QMetaObject& meta = OmrSheetResult::staticMetaObject;
    // An unknown name is reported by name and yields an invalid QVariant, so the lookup never goes
    // on with index -1. The sheet is read through a pointer, as a gadget is a plain value and not
    // a QObject.
    const auto read = [&](const char* name) {
        const int index = meta.indexOfProperty(name);
        EXPECT_GE(index, 0) << name;
        return index < 0 ? QVariant() : meta.property(index).readOnGadget(&r);
    };
    EXPECT_EQ(read("answersString").toString(), QStringLiteral("A-"));
    EXPECT_EQ(read("markedCount").toInt(), 1);
    EXPECT_EQ(read("hasSuspects").toBool(), true);
    EXPECT_EQ(read("hasManualCorners").toBool(), true);
    EXPECT_EQ(read("studentNumber").toString(), QStringLiteral("?"));

    // Only the kind is set. The strip has no choice and no resolved flag, so isOpen reads as true
    // below.
    const SuspectStrip strip{.kind = SuspectKind::doubleMark};
    const QMetaObject& stripMeta = SuspectStrip::staticMetaObject;
    EXPECT_EQ(stripMeta.property(stripMeta.indexOfProperty("kindLabel")).readOnGadget(&strip).toString(),
              QStringLiteral("Çift İşaret"));
    EXPECT_TRUE(stripMeta.property(stripMeta.indexOfProperty("isOpen")).readOnGadget(&strip).toBool());
}

} // namespace
