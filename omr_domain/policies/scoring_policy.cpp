#include "omr_domain/policies/scoring_policy.h"

#include <cmath>

ScoringOutcome StandardExamScoringPolicy::evaluate(const ChoiceList& choices,
                                                   const ExamTemplate& examTemplate) const {
    ScoringOutcome outcome;
    const ChoiceList& key = examTemplate.answerKey;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const Choice detected = i < choices.size() ? choices[i] : std::nullopt;
        if (!detected) {
            ++outcome.blank;
        } else if (key[i] && *key[i] == *detected) {
            ++outcome.correct;
        } else {
            ++outcome.wrong;
        }
    }
    // A penalty of zero, a negative one or NaN would turn every net into inf or NaN (0 / 0 even
    // without a single wrong answer), which then prints as null in the exports. Such a template
    // cannot mean "wrong answers cost more than everything", so it scores without a penalty.
    const double perPenalty = examTemplate.wrongsPerPenalty;
    const bool penalised = std::isfinite(perPenalty) && perPenalty > 0.0;
    outcome.net = penalised ? outcome.correct - outcome.wrong / perPenalty : double(outcome.correct);
    return outcome;
}

const StandardExamScoringPolicy& StandardExamScoringPolicy::shared() {
    static const StandardExamScoringPolicy policy;
    return policy;
}
