/*
 * Checks how typed key text becomes an answer key and a template, and which notes report what was
 * changed on the way. A letter beyond the choice count turns into A and is named in a note; text
 * without a usable letter gives twenty A's and a note of its own.
 */
#include "omr_domain/entities/answer_key_rules.h"

#include <gtest/gtest.h>

namespace {

QString letters(const ChoiceList& key) {
    QString text;
    for (const Choice& c : key) {
        text += choiceLetterOrDash(c);
    }
    return text;
}

TEST(AnswerKeyRules, KeyTextBecomesChoices) {
    struct Case {
        const char* key;
        int choices;
        const char* expected;
    };
    // Upper and lower case count alike, and other characters are skipped. With 3 choices only A to
    // C exist, so the D and E of ABCDE both become A.
    const Case cases[] = {
        {"  a b-x c\td e ", 5, "ABCDE"},
        {"ABCDE", 3, "ABCAA"},
        {"E", 4, "A"},
        {"abcdeABCDE", 5, "ABCDEABCDE"},
        // Only the Latin A-E count: Turkish letters and digits are dropped.
        {"çAı1B", 5, "AB"},
        {"", 5, "AAAAAAAAAAAAAAAAAAAA"},
        {"xyz 123", 4, "AAAAAAAAAAAAAAAAAAAA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(letters(answerKeyFromText(QString::fromUtf8(c.key), c.choices)).toStdString(), c.expected)
            << c.key << " / " << c.choices;
    }
}

TEST(AnswerKeyRules, TemplateFieldsFollowTheKeyAndTheRequest) {
    // A title of spaces counts as missing and gets the default. The number passed last ends up in
    // templateId, and the six letters set questionCount.
    const ExamTemplate made = buildAdHocTemplate(
        {.title = "  ", .keyText = "ABCDAB", .choiceCount = 4, .wrongsPerPenalty = 3.0}, 1765000000123);
    EXPECT_EQ(made.templateId, QStringLiteral("tpl-1765000000123"));
    EXPECT_EQ(made.templateTitle, QStringLiteral("Özel Sınav"));
    EXPECT_EQ(made.formFamily, FormFamily::kttFiducial);
    EXPECT_EQ(made.paperLabel, QStringLiteral("A5 Fotokopi"));
    EXPECT_EQ(made.questionCount, 6);
    EXPECT_EQ(made.choiceCount, 4);
    EXPECT_EQ(made.wrongsPerPenalty, 3.0);
    EXPECT_EQ(letters(made.answerKey), QStringLiteral("ABCDAB"));

    const ExamTemplate sekonic = buildAdHocTemplate(
        {.title = " Deneme 3 ", .keyText = "A", .formFamily = FormFamily::sekonicTiming}, 1);
    EXPECT_EQ(sekonic.templateTitle, QStringLiteral("Deneme 3"));
    EXPECT_EQ(sekonic.paperLabel, QStringLiteral("A4 Pembe"));
}

TEST(AnswerKeyRules, NotesNameWhatTheRulesChanged) {
    EXPECT_TRUE(answerKeyNotes("ABCDE", 5).isEmpty());
    EXPECT_TRUE(answerKeyNotes("abc", 3).isEmpty());
    // Four letters lie beyond C here, but they share one note that names D and E once.
    const QStringList beyond = answerKeyNotes("ABCDEED", 3);
    ASSERT_EQ(beyond.size(), 1);
    EXPECT_TRUE(beyond.first().contains(QStringLiteral("D, E"))) << beyond.first().toStdString();
    const QStringList empty = answerKeyNotes("123", 5);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty.first().contains(QStringLiteral("20 soruluk")));
}

} // namespace
