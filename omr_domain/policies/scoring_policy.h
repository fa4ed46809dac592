#pragma once
// Turns detected choices into the four figures every sheet result carries.

#include "omr_domain/entities/omr_entities.h"

// Field names are part of the interface: callers read them by name.
struct ScoringOutcome {
    int blank = 0;
    int correct = 0;
    double net = 0.0;
    int wrong = 0;
};

class IScoringPolicy {
public:
    virtual ~IScoringPolicy() = default;
    // Never fails, whatever the lengths of choices and key.
    virtual ScoringOutcome evaluate(const ChoiceList& choices, const ExamTemplate& examTemplate) const = 0;
};

// The key's length decides how many questions are scored: a position past the end of choices is
// blank, choices past the end of the key are ignored, and a key entry of none makes any choice there
// wrong. net = correct - wrong / wrongsPerPenalty, not rounded.
class StandardExamScoringPolicy final : public IScoringPolicy {
public:
    ScoringOutcome evaluate(const ChoiceList& choices, const ExamTemplate& examTemplate) const override;

    // The policy is stateless; the store and every scan source share this one instance.
    static const StandardExamScoringPolicy& shared();
};
