#pragma once
// Small results for the review rules' tests.

#include "omr_domain/entities/omr_entities.h"

inline SuspectStrip makeStrip(int question, SuspectKind kind, QList<int> choices = {}) {
    SuspectStrip s;
    s.questionIndex = question;
    s.kind = kind;
    s.choices = std::move(choices);
    return s;
}
