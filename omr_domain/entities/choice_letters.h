#pragma once
// Choices are 0-based integers; none means the question was left blank. Only the first five choices
// have a printed letter, so anything outside 0..4 (a damaged reading, a six-choice grid) has none.

#include <QList>
#include <QString>
#include <optional>

using Choice = std::optional<int>;
using ChoiceList = QList<Choice>;

// Number of choices that carry a letter ("A" .. "E").
inline constexpr int kLetteredChoiceCount = 5;

// "A" .. "E" for 0 .. 4; none for any other value.
std::optional<QString> choiceLetter(int choice);

// The character an answers string uses: the letter, or "-" for a blank or unlettered choice.
QString choiceLetterOrDash(Choice choice);
