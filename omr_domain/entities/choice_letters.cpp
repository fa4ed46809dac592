/*
 * Maps choice numbers to printed letters; choiceLetterOrDash relies on choiceLetter for the range
 * check, so both treat unlettered choices alike.
 */
#include "omr_domain/entities/choice_letters.h"

std::optional<QString> choiceLetter(int choice) {
    if (choice < 0 || choice >= kLetteredChoiceCount) {
        return std::nullopt;
    }
    return QString(QChar(u'A' + choice));
}

QString choiceLetterOrDash(Choice choice) {
    if (!choice) {
        return QStringLiteral("-");
    }
    return choiceLetter(*choice).value_or(QStringLiteral("-"));
}
