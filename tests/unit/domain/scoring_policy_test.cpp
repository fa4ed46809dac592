/*
 * Runs a table of answer keys and marked choices through the shared scoring policy and checks the
 * counts and net score. Each row is turned into an exam template and meets the same assertions, so
 * a new case needs only a new row.
 */
#include "omr_domain/policies/scoring_policy.h"
#include "qt_test_printers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr std::nullopt_t none = std::nullopt;

TEST(StandardExamScoringPolicy, Evaluate) {
    // Against this key, {1, 3, none, 0} has two matches, one miss and one blank, so net is 2 - 1/4
    // = 1.75.
    const ChoiceList key{1, 4, 2, 0};
    const struct {
        const char* name;
        ChoiceList key;
        ChoiceList choices;
        // Net is correct - wrong / this value; zero, negative and NaN rows expect no deduction.
        double wrongsPerPenalty;
        int correct, wrong, blank;
        double net;
    } cases[] = {
        {"mixed answers", key, {1, 3, none, 0}, 4.0, 2, 1, 1, 1.75},
        {"missing positions are blank", key, {1}, 4.0, 1, 0, 3, 1.0},
        {"choices past the key are ignored", key, {1, 4, 2, 0, 3, 3}, 4.0, 4, 0, 0, 4.0},
        {"empty key scores nothing", {}, {1, 2, 3}, 4.0, 0, 0, 0, 0.0},
        {"no choices: every question blank", key, {}, 4.0, 0, 0, 4, 0.0},
        {"out-of-range choice is wrong, not blank", {0}, {5}, 4.0, 0, 1, 0, -0.25},
        {"a blank key entry makes any choice wrong", {none, 2}, {0, none}, 4.0, 0, 1, 1, -0.25},
        {"a blank key entry with a blank answer is blank", {none}, {none}, 4.0, 0, 0, 1, 0.0},
        {"penalty of three is not rounded",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1},
         3.0,
         10,
         4,
         0,
         10.0 - 4.0 / 3.0},
        // A template without a usable penalty scores without one instead of giving inf or NaN.
        {"zero penalty", key, {1, 3, none, 0}, 0.0, 2, 1, 1, 2.0},
        {"negative penalty", key, {1, 3, none, 0}, -4.0, 2, 1, 1, 2.0},
        {"NaN penalty", key, {1}, std::numeric_limits<double>::quiet_NaN(), 1, 0, 3, 1.0},
    };
    const IScoringPolicy& policy = StandardExamScoringPolicy::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No key in the table has 99 entries, so counting questions from this field instead of the
        // key would break the blank counts.
        const ExamTemplate examTemplate{
            .questionCount = 99, .answerKey = c.key, .wrongsPerPenalty = c.wrongsPerPenalty};
        const ScoringOutcome outcome = policy.evaluate(c.choices, examTemplate);
        EXPECT_EQ(outcome.correct, c.correct);
        EXPECT_EQ(outcome.wrong, c.wrong);
        EXPECT_EQ(outcome.blank, c.blank);
        EXPECT_DOUBLE_EQ(outcome.net, c.net);
        EXPECT_TRUE(std::isfinite(outcome.net));
        // Each key entry must land in exactly one count, and choices past the key in none.
        EXPECT_EQ(outcome.correct + outcome.wrong + outcome.blank, c.key.size());
    }
}

} // namespace
