/*
 * Checks the texts of the scan screens: the message after a reading, the section and suspect
 * lines, the result card and the batch figures. Each function takes a result or plain numbers and
 * returns finished text, so the tests need no controller. The inputs sit on the edges where
 * wording changes, such as no marks, an unknown choice, a resolved strip or zero sheets.
 */
#include "app/features/scan/scan_texts.h"

#include <gtest/gtest.h>

using namespace scan_texts;

namespace {
OmrSectionResult section(QString name, ChoiceList choices) {
    return OmrSectionResult{.sectionIndex = 0, .name = std::move(name), .questionCount = static_cast<int>(choices.size()),
                            .choiceCount = 5, .detectedChoices = std::move(choices)};
}
} // namespace

TEST(ScanTexts, TheReadSnackBarCountsGridsMarksAndTime) {
    OmrSheetResult r;
    r.processingMs = 850;
    for (int s = 0; s < 3; ++s) {
        ChoiceList choices;
        // Every question is marked, so the three sections give 3 × 40 = 120 marks. q % 5 keeps the
        // choices within the five letters.
        for (int q = 0; q < 40; ++q) {
            choices.append(q % 5);
        }
        r.sections.append(section(QStringLiteral("S%1").arg(s), choices));
    }
    EXPECT_EQ(readSnackText(r), QStringLiteral("Okundu: 3 grid · 120 işaret · 850 ms"));
    OmrSheetResult blank;
    // Two questions without a mark give the hint about the corners instead of a count of zero.
    blank.detectedChoices = {std::nullopt, std::nullopt};
    EXPECT_EQ(readSnackText(blank),
              QStringLiteral("Okundu ama işaret bulunamadı. Köşeleri kontrol edip tekrar deneyin."));
}

TEST(ScanTexts, SectionAndSuspectLines) {
    // Choice 0 is A, a blank is a dot and 4 is E. Choice 7 has no letter and shows as a question
    // mark, so the positions stay aligned.
    EXPECT_EQ(sectionLine(section(QStringLiteral("Türkçe"), {0, std::nullopt, 4, 7})), QStringLiteral("Türkçe: A·E?"));

    // Question index 11 is shown as 12. In the second case choice 5 has no letter and is left out,
    // unlike in a section line, and a strip without choices has no brackets.
    const struct {
        SuspectStrip strip;
        QString line;
    } cases[] = {
        {SuspectStrip{.questionIndex = 11, .kind = SuspectKind::doubleMark, .choices = {1, 3}},
         QStringLiteral("⚠ Soru 12: Çift İşaret (B/D)")},
        {SuspectStrip{.questionIndex = 0, .kind = SuspectKind::faintSecond, .choices = {0, 5}},
         QStringLiteral("⚠ Soru 1: Şüpheli Çift İşaret (A)")},
        {SuspectStrip{.questionIndex = 4, .kind = SuspectKind::ambiguous}, QStringLiteral("⚠ Soru 5: Şüpheli")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(suspectLine(c.strip), c.line);
    }
}

TEST(ScanTexts, ResultCardShowsOnlyOpenSuspectsAndTheNoGridLine) {
    OmrSheetResult r;
    r.id = QStringLiteral("x");
    r.processingMs = 42;
    r.netScore = 12.5;
    r.correctCount = 13;
    // One mark and one blank give the two counts below. No section is added, and that is what sets
    // noGrid.
    r.detectedChoices = {0, std::nullopt};
    r.suspectStrips = {SuspectStrip{.questionIndex = 1, .kind = SuspectKind::doubleMark, .choices = {0, 1}},
                       SuspectStrip{.questionIndex = 2, .resolved = true, .kind = SuspectKind::ambiguous}};
    const QVariantMap card = resultCard(r);
    EXPECT_EQ(card[QStringLiteral("msLabel")].toString(), QStringLiteral("42 ms ✓"));
    EXPECT_EQ(card[QStringLiteral("net")].toString(), QStringLiteral("12.50"));
    EXPECT_EQ(card[QStringLiteral("marked")].toString(), QStringLiteral("1"));
    EXPECT_EQ(card[QStringLiteral("empty")].toString(), QStringLiteral("1"));
    const QVariantList suspects = card[QStringLiteral("suspectLines")].toList();
    ASSERT_EQ(suspects.size(), 1);
    EXPECT_EQ(suspects[0].toMap()[QStringLiteral("kind")].toString(), QStringLiteral("doubleMark"));
    EXPECT_TRUE(card[QStringLiteral("noGrid")].toBool());
}

TEST(ScanTexts, BatchFiguresAndAnswerCut) {
    // Fourteen characters still fit; the fifteenth is replaced by dots.
    EXPECT_EQ(cutAnswers(QStringLiteral("ABCDEABCDEABCD")), QStringLiteral("ABCDEABCDEABCD"));
    EXPECT_EQ(cutAnswers(QStringLiteral("ABCDEABCDEABCDE")), QStringLiteral("ABCDEABCDEABCD..."));
    EXPECT_EQ(batchTimeLine(0, 0), QStringLiteral("0.00 sn (0.0 ms/kağıt)"));
    EXPECT_EQ(batchTimeLine(3217, 40), QStringLiteral("3.22 sn (80.4 ms/kağıt)"));
    EXPECT_EQ(batchCountLine(12, 12, 2), QStringLiteral("12 / 12 Form · 2 Hata"));
    EXPECT_EQ(batchCountLine(3, 12, 0), QStringLiteral("3 / 12 Form"));
    // Both kinds of slash end a folder name, so a Windows path is cut correctly on other platforms
    // too.
    EXPECT_EQ(fileNameOf(QStringLiteral("C:\\Sınav\\a.jpg")), QStringLiteral("a.jpg"));
    EXPECT_EQ(fileNameOf(QStringLiteral("/tmp/x/b.png")), QStringLiteral("b.png"));

    OmrSheetResult r;
    // A booklet that looks like a placeholder must come out unchanged. Filling the text with one
    // arg() call after another could replace this %2 with a later value.
    r.booklet = QStringLiteral("%2");
    r.detectedChoices = {0, 1, std::nullopt};
    EXPECT_EQ(batchSubtitle(r), QStringLiteral("Kitapçık %2 · 2 İşaretli · 1 Boş · Cevaplar: AB-"));
    // With sections present, their number is put in front of the same booklet text.
    r.sections = {section(QStringLiteral("A"), {0}), section(QStringLiteral("B"), {1})};
    EXPECT_TRUE(batchSubtitle(r).startsWith(QStringLiteral("2 Ders/Grid · Kitapçık %2")));
}
