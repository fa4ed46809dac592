#include "bubblescope/answer_decisions.h"

#include <algorithm>

namespace bubblescope {

namespace {

// Per choice, the median level over the sheet's questions: most bubbles are empty, so this is what
// the printed letter alone reads as.
std::vector<double> choiceBaselines(const std::vector<std::vector<double>>& darkness, const MarkScale& scale,
                                    int choiceCount) {
    std::vector<double> baselines(static_cast<std::size_t>(std::max(0, choiceCount)), 0.0);
    for (std::size_t c = 0; c < baselines.size(); ++c) {
        std::vector<double> column;
        for (const auto& d : darkness) {
            if (c < d.size()) {
                column.push_back(scale.level(d[c]));
            }
        }
        if (!column.empty()) {
            std::nth_element(column.begin(), column.begin() + static_cast<std::ptrdiff_t>(column.size() / 2),
                             column.end());
            baselines[c] = column[column.size() / 2];
        }
    }
    return baselines;
}

std::vector<double> levelsOf(const std::vector<double>& darkness, const MarkScale& scale) {
    std::vector<double> levels;
    for (double d : darkness) {
        levels.push_back(scale.level(d));
    }
    return levels;
}

// A printed letter darkens its bubble a little; a choice whose typical level on the sheet reaches a
// partial mark is not a letter but a column of marks (or the sampled places lying off the printed
// bubbles). The baseline then hides real marks in that column, and blanks on such a sheet are doubtful.
bool hasMarkedColumn(const std::vector<double>& baselines, const MarkTuning& tuning) {
    return std::any_of(baselines.begin(), baselines.end(),
                       [&](double b) { return b >= tuning.markedColumnLevel; });
}

// How far the darkest quarters of this sheet's unmarked bubbles scatter above their choice's typical
// peak: bold printed letters and a bubble centre found a pixel off put ring or glyph into one quarter
// on some forms, and not on others. Returned as the share of the bubbles' residuals below which
// `peakNoiseQuantile` of them fall.
double peakNoise(const std::vector<std::vector<double>>& darkness,
                 const std::vector<std::vector<double>>& peaks, const MarkScale& scale,
                 const std::vector<double>& peakBaselines, const MarkTuning& tuning) {
    std::vector<double> residuals;
    for (std::size_t q = 0; q < darkness.size() && q < peaks.size(); ++q) {
        for (std::size_t c = 0; c < darkness[q].size() && c < peaks[q].size() && c < peakBaselines.size();
             ++c) {
            if (scale.level(darkness[q][c]) < tuning.clearLevel) {
                residuals.push_back(std::max(0.0, scale.level(peaks[q][c]) - peakBaselines[c]));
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

} // namespace

void decideAnswers(AnswerReading& r, const std::vector<std::vector<double>>& darkness,
                   const std::vector<std::vector<double>>& peaks, int choiceCount, bool flagAll,
                   const MarkTuning& tuning) {
    std::vector<double> all;
    for (const auto& d : darkness) {
        all.insert(all.end(), d.begin(), d.end());
    }
    r.scale = learnMarkScale(all, tuning);
    const std::vector<double> baselines = choiceBaselines(darkness, r.scale, choiceCount);
    // A quarter counts as ink only above its choice's typical peak plus the sheet's own scatter of
    // peaks, so that a form whose letters read unevenly in their quarters raises no marks of its own.
    std::vector<double> peakBaselines = choiceBaselines(peaks, r.scale, choiceCount);
    const double scatter =
        tuning.peakNoiseFactor * peakNoise(darkness, peaks, r.scale, peakBaselines, tuning);
    for (double& b : peakBaselines) {
        b += scatter;
    }
    const bool doubtfulBlanks = hasMarkedColumn(baselines, tuning);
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
                                      peakBaselines);
            if (doubtfulBlanks && !decision.choice && decision.suspect == SuspectKind::none) {
                // Blank by the sheet's baselines only: flagged with its darkest bubble for a look.
                const auto darkest = std::max_element(decision.levels.begin(), decision.levels.end());
                decision.suspect = SuspectKind::ambiguous;
                decision.choices = {static_cast<int>(darkest - decision.levels.begin())};
            }
            if (flagAll && decision.suspect == SuspectKind::none) {
                decision.suspect = SuspectKind::ambiguous;
                if (decision.choice) {
                    decision.choices = {*decision.choice};
                }
            }
        }
        r.detectedChoices.push_back(decision.choice);
        if (decision.suspect != SuspectKind::none) {
            r.suspects.push_back({static_cast<int>(q), decision.suspect, decision.choices, decision.levels});
        }
        r.decisions.push_back(std::move(decision));
    }
}

} // namespace bubblescope
