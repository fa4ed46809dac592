/*
 * Turns a typed answer key into choices, an exam template and notes for the user.
 * answerKeyFromText and answerKeyNotes both start from cleanedKey, so the notes describe the key
 * that is really built. A change to how letters are cleaned or replaced must keep the two in step.
 */
#include "omr_domain/entities/answer_key_rules.h"

#include <QRegularExpression>

namespace {

// Questions of the key used when the typed key holds no letter at all.
constexpr int kDefaultQuestionCount = 20;

// Upper-casing must come before the filter, or lower-case answers would be removed. "1.a 2.e"
// gives "AE": numbering and separators vanish, and position alone decides the question.
QString cleanedKey(const QString& keyText) {
    static const QRegularExpression notAChoice(QStringLiteral("[^A-E]"));
    return keyText.trimmed().toUpper().remove(notAChoice);
}

} // namespace

ChoiceList answerKeyFromText(const QString& keyText, int choiceCount) {
    const QString letters = cleanedKey(keyText);
    ChoiceList key;
    if (letters.isEmpty()) {
        for (int i = 0; i < kDefaultQuestionCount; ++i) {
            key.append(0);
        }
        return key;
    }
    key.reserve(letters.size());
    for (const QChar letter : letters) {
        const int index = letter.unicode() - u'A';
        // With 3 choices, D has index 3, which is not below 3, so it is stored as 0.
        key.append(index < choiceCount ? index : 0);
    }
    return key;
}

// The question count comes from the finished key, so it is 20 for a key without letters. The
// caller supplies the time, which makes the id repeatable.
ExamTemplate buildAdHocTemplate(const AdHocTemplateRequest& request, qint64 nowMsSinceEpoch) {
    const ChoiceList key = answerKeyFromText(request.keyText, request.choiceCount);
    const QString title = request.title.trimmed();
    return ExamTemplate{
        .templateId = QStringLiteral("tpl-%1").arg(nowMsSinceEpoch),
        .templateTitle = title.isEmpty() ? QStringLiteral("Özel Sınav") : title,
        .formFamily = request.formFamily,
        .questionCount = static_cast<int>(key.size()),
        .choiceCount = request.choiceCount,
        .paperLabel = request.formFamily == FormFamily::sekonicTiming ? QStringLiteral("A4 Pembe")
                                                                      : QStringLiteral("A5 Fotokopi"),
        .answerKey = key,
        .wrongsPerPenalty = request.wrongsPerPenalty,
    };
}

QStringList answerKeyNotes(const QString& keyText, int choiceCount) {
    const QString letters = cleanedKey(keyText);
    if (letters.isEmpty()) {
        // The 20 in this sentence is fixed text and must follow kDefaultQuestionCount.
        return {QStringLiteral("Cevap anahtarında A-E harfi yok; 20 soruluk, tüm cevapları A olan anahtar "
                               "kullanılıyor.")};
    }
    QString beyond;
    for (const QChar letter : letters) {
        // Each letter is reported once, in order of first appearance: "AEDE" with 3 choices names
        // E, then D.
        if (letter.unicode() - u'A' >= choiceCount && !beyond.contains(letter)) {
            beyond += letter;
        }
    }
    if (beyond.isEmpty()) {
        return {};
    }
    QStringList named;
    for (const QChar letter : beyond) {
        named.append(QString(letter));
    }
    return {QStringLiteral("%1 şıklı sınavda %2 harfleri A sayıldı.").arg(choiceCount).arg(named.join(", "))};
}
