/*
 * Prints strings in quotes and missing values as a bare none, so an absent string can be told
 * apart from the text "none".
 */
#pragma once
// Readable GoogleTest failure messages for the Qt and domain values the tests compare.

#include "omr_domain/entities/choice_letters.h"

#include <QString>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const std::optional<QString>& text, std::ostream* out) {
    if (text) {
        PrintTo(*text, out);
    } else {
        *out << "none";
    }
}

inline void PrintTo(const ChoiceList& choices, std::ostream* out) {
    *out << '[';
    // Index 0 is falsy, so the separator is skipped before the first entry; an empty list prints
    // as [].
    for (qsizetype i = 0; i < choices.size(); ++i) {
        *out << (i ? ", " : "");
        if (choices[i]) {
            *out << *choices[i];
        } else {
            *out << "none";
        }
    }
    *out << ']';
}
