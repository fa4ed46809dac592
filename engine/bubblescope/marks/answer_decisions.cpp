#include "bubblescope/marks/answer_decisions.h"

#include <algorithm>

namespace bubblescope {

namespace {

// Per choice, the median level of `values` over the sheet's questions. With `emptyOnly`, only the
// bubbles whose centre disc (`darkness`) is not a clear mark count: that is what the printed letter
// alone reads as, even on a sheet where one choice is the answer to most questions.
std::vector<double> choiceBaselines(const std::vector<std::vector<double>>& values,
                                    const std::vector<std::vector<double>>& darkness, const MarkScale& scale,
                                    int choiceCount, bool emptyOnly, const MarkTuning& tuning) {
    std::vector<double> baselines(static_cast<std::size_t>(std::max(0, choiceCount)), 0.0);
    for (std::size_t c = 0; c < baselines.size(); ++c) {
        std::vector<double> column;
        for (std::size_t q = 0; q < values.size() && q < darkness.size(); ++q) {
            if (c >= values[q].size() || c >= darkness[q].size()) {
                continue;
            }
            if (!emptyOnly || scale.level(darkness[q][c]) < tuning.clearLevel) {
                column.push_back(scale.offset(values[q][c]));
            }
        }
        if (!column.empty()) {
            // The lower middle of an even count: a letter's baseline is never taken from a mark.
            const std::size_t middle = (column.size() - 1) / 2;
            std::nth_element(column.begin(), column.begin() + static_cast<std::ptrdiff_t>(middle),
                             column.end());
            baselines[c] = column[middle];
        }
    }
    return baselines;
}

// A question's bubbles on the sheet's scale, not clamped (MarkScale::offset): compared with baselines
// taken the same way, a letter that reads lighter than the typical empty bubble keeps its margin.
std::vector<double> levelsOf(const std::vector<double>& darkness, const MarkScale& scale) {
    std::vector<double> levels;
    for (double d : darkness) {
        levels.push_back(scale.offset(d));
    }
    return levels;
}

// A printed letter darkens its bubble a little; a choice whose typical level over all the sheet's
// questions reaches a partial mark is not a letter but a column of marks, or the sampled places lie
// off the printed bubbles. Blanks on such a sheet are doubtful.
bool hasMarkedColumn(const std::vector<double>& baselines, const MarkTuning& tuning) {
    return std::any_of(baselines.begin(), baselines.end(),
                       [&](double b) { return b >= tuning.markedColumnLevel; });
}

// How far this sheet's unmarked bubbles (centre discs or darkest quarters, `values`) scatter above
// their choice's baseline: bold printed letters, and a bubble centre found a pixel off that puts ring
// or glyph into one quarter, do so on some forms and not on others. Returned as the residual below
// which `peakNoiseQuantile` of them fall.
double scatterAbove(const std::vector<std::vector<double>>& values,
                    const std::vector<std::vector<double>>& darkness, const MarkScale& scale,
                    const std::vector<double>& baselines, const MarkTuning& tuning) {
    std::vector<double> residuals;
    for (std::size_t q = 0; q < darkness.size() && q < values.size(); ++q) {
        for (std::size_t c = 0; c < darkness[q].size() && c < values[q].size() && c < baselines.size(); ++c) {
            if (scale.level(darkness[q][c]) < tuning.clearLevel) {
                residuals.push_back(std::max(0.0, scale.offset(values[q][c]) - baselines[c]));
            }
        }
    }
    if (residuals.empty()) {
        return 0;
    }
    const auto at =
        residuals.begin() +
        static_cast<std::ptrdiff_t>(tuning.peakNoiseQuantile * static_cast<double>(residuals.size() - 1));
    std::nth_element(residuals.begin(), at, residuals.end());
    return *at;
}

// An answer the sheet cannot vouch for: flagged for a look, its choice (if any) kept as the one to check.
void flagForLook(QuestionDecision& decision) {
    if (decision.suspect != SuspectKind::none) {
        return;
    }
    decision.suspect = SuspectKind::ambiguous;
    decision.choices.clear();
    if (decision.choice) {
        decision.choices = {*decision.choice};
    }
}

} // namespace

void decideAnswers(AnswerReading& r, const std::vector<std::vector<double>>& darkness,
                   const std::vector<std::vector<double>>& peaks, int choiceCount, bool flagAll,
                   const MarkTuning& tuning) {
    std::vector<double> all;
    for (const auto& d : darkness) {
        all.insert(all.end(), d.begin(), d.end());
    }
    r.scale = learnMarkScale(all, tuning);
    const std::vector<double> baselines =
        choiceBaselines(darkness, darkness, r.scale, choiceCount, true, tuning);
    // A quarter chooses an answer only above its choice's typical peak plus the sheet's own scatter of
    // peaks, so that a form whose letters read unevenly in their quarters invents no answers.
    const std::vector<double> peakBaselines =
        choiceBaselines(peaks, darkness, r.scale, choiceCount, true, tuning);
    const double scatter =
        tuning.peakNoiseFactor * scatterAbove(peaks, darkness, r.scale, peakBaselines, tuning);
    const double levelScatter = scatterAbove(darkness, darkness, r.scale, baselines, tuning);
    const bool doubtfulBlanks =
        hasMarkedColumn(choiceBaselines(darkness, darkness, r.scale, choiceCount, false, tuning), tuning);
    r.decisions.clear();
    r.detectedChoices.clear();
    r.suspects.clear();
    for (std::size_t q = 0; q < darkness.size(); ++q) {
        QuestionDecision decision;
        if (darkness[q].empty()) {
            // Not found on the sheet: no answer, and flagged so that the user looks at it.
            decision.suspect = SuspectKind::ambiguous;
        } else {
            const bool sampledPeaks = q < peaks.size() && peaks[q].size() == darkness[q].size();
            decision = decideQuestion(levelsOf(darkness[q], r.scale), tuning, baselines,
                                      sampledPeaks ? levelsOf(peaks[q], r.scale) : std::vector<double>{},
                                      peakBaselines, scatter, levelScatter, r.scale.filled - r.scale.empty);
            if (doubtfulBlanks && !decision.choice && decision.suspect == SuspectKind::none) {
                // Blank by the sheet's baselines only: flagged with its darkest bubble for a look.
                const auto darkest = std::max_element(decision.levels.begin(), decision.levels.end());
                decision.suspect = SuspectKind::ambiguous;
                decision.choices = {static_cast<int>(darkest - decision.levels.begin())};
            }
            if (flagAll) {
                flagForLook(decision);
            }
        }
        r.detectedChoices.push_back(decision.choice);
        if (decision.suspect != SuspectKind::none) {
            r.suspects.push_back({static_cast<int>(q), decision.suspect, decision.choices, decision.levels});
        }
        r.decisions.push_back(std::move(decision));
    }
}

void flagEveryAnswer(AnswerReading& r) {
    // A question without a decision of its own has no answer and is flagged already (decideAnswers).
    r.decisions.resize(std::max(r.decisions.size(), r.detectedChoices.size()));
    r.suspects.clear();
    for (std::size_t q = 0; q < r.decisions.size(); ++q) {
        QuestionDecision& decision = r.decisions[q];
        if (q < r.detectedChoices.size()) {
            decision.choice = r.detectedChoices[q];
        }
        flagForLook(decision);
        r.suspects.push_back({static_cast<int>(q), decision.suspect, decision.choices, decision.levels});
    }
}

} // namespace bubblescope
