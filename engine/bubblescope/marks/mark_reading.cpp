#include "bubblescope/marks/mark_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

namespace {
// A quarter of the resolution is plenty for light that changes over centimetres.
constexpr float kLevelScale = 0.25f;
} // namespace

cv::Mat PaperLevel::reduced(const cv::Mat& grey) {
    cv::Mat small;
    cv::resize(grey, small, cv::Size(), kLevelScale, kLevelScale, cv::INTER_AREA);
    return small;
}

int PaperLevel::windowFor(float bubbleDiameter) {
    return std::max(3, static_cast<int>(std::lround(2.2f * bubbleDiameter * kLevelScale)) | 1);
}

PaperLevel::PaperLevel(const cv::Mat& grey, float bubbleDiameter)
    : PaperLevel(FromReduced{}, reduced(grey), windowFor(bubbleDiameter)) {}

PaperLevel::PaperLevel(FromReduced, const cv::Mat& reduced, int k) {
    scale_ = kLevelScale;
    // A closing, not a plain max filter: it removes ink narrower than the window just the same, but
    // leaves the edge of a shadow where it is, so that bubbles on the shadowed side are not measured
    // against the brighter paper beside them.
    cv::Mat small;
    cv::morphologyEx(reduced, small, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
    cv::GaussianBlur(small, small, cv::Size(k, k), 0);
    small.convertTo(level_, CV_32F);
}

const PaperLevel& PaperLevels::forDiameter(float bubbleDiameter) {
    const int k = PaperLevel::windowFor(bubbleDiameter);
    if (const auto at = levels_.find(k); at != levels_.end()) {
        return at->second;
    }
    if (reduced_.empty()) {
        reduced_ = PaperLevel::reduced(grey_);
    }
    return levels_.emplace(k, PaperLevel(PaperLevel::FromReduced{}, reduced_, k)).first->second;
}

float PaperLevel::at(cv::Point2f p) const {
    const int x = std::clamp(static_cast<int>(p.x * scale_), 0, level_.cols - 1);
    const int y = std::clamp(static_cast<int>(p.y * scale_), 0, level_.rows - 1);
    return std::max(1.0f, level_.at<float>(y, x));
}

namespace {

// The pixel rows and columns (inclusive) a disc of radius r about `centre` covers inside the image.
std::array<int, 4> discWindow(const cv::Mat& grey, cv::Point2f centre, float r) {
    return {std::max(0, static_cast<int>(std::floor(centre.x - r))),
            std::max(0, static_cast<int>(std::floor(centre.y - r))),
            std::min(grey.cols - 1, static_cast<int>(std::ceil(centre.x + r))),
            std::min(grey.rows - 1, static_cast<int>(std::ceil(centre.y + r)))};
}

} // namespace

double bubbleDarkness(const cv::Mat& grey, const PaperLevel& paper, cv::Point2f centre, float diameter,
                      const MarkTuning& tuning) {
    const float r = std::max(1.0f, 0.5f * diameter * static_cast<float>(tuning.innerRadius));
    const auto [x0, y0, x1, y1] = discWindow(grey, centre, r);
    double sum = 0;
    int count = 0;
    for (int y = y0; y <= y1; ++y) {
        const auto* row = grey.ptr<std::uint8_t>(y);
        const float dy = static_cast<float>(y) - centre.y;
        for (int x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) - centre.x;
            if (dx * dx + dy * dy <= r * r) {
                sum += row[x];
                ++count;
            }
        }
    }
    if (count == 0) {
        return 0;
    }
    return std::clamp(1.0 - sum / count / paper.at(centre), 0.0, 1.0);
}

double bubblePeakDarkness(const cv::Mat& grey, const PaperLevel& paper, cv::Point2f centre, float diameter,
                          const MarkTuning& tuning) {
    const float r = std::max(1.0f, 0.5f * diameter * static_cast<float>(tuning.peakRadius));
    const auto [x0, y0, x1, y1] = discWindow(grey, centre, r);
    std::array<double, 4> sum{};
    std::array<int, 4> count{};
    for (int y = y0; y <= y1; ++y) {
        const auto* row = grey.ptr<std::uint8_t>(y);
        const float dy = static_cast<float>(y) - centre.y;
        for (int x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) - centre.x;
            if (dx * dx + dy * dy <= r * r) {
                const std::size_t quarter = (dx >= 0 ? 1u : 0u) + (dy >= 0 ? 2u : 0u);
                sum[quarter] += row[x];
                ++count[quarter];
            }
        }
    }
    double darkest = 0;
    for (std::size_t q = 0; q < 4; ++q) {
        if (count[q] > 0) {
            darkest = std::max(darkest, 1.0 - sum[q] / count[q] / paper.at(centre));
        }
    }
    return std::clamp(darkest, 0.0, 1.0);
}

double MarkScale::level(double darkness) const {
    return std::clamp(offset(darkness), 0.0, 1.0);
}

double MarkScale::offset(double darkness) const {
    return (darkness - empty) / std::max(1e-6, filled - empty);
}

MarkScale learnMarkScale(std::vector<double> d, const MarkTuning& tuning) {
    MarkScale scale;
    if (d.empty()) {
        scale.filled = tuning.minFillContrast;
        return scale;
    }
    std::sort(d.begin(), d.end());
    const std::size_t n = d.size();
    // Otsu's split on the sorted values: the cut that maximises the between-cluster variance.
    std::vector<double> prefix(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i] + d[i];
    }
    std::size_t cut = n;
    double bestScore = -1;
    for (std::size_t k = 1; k < n; ++k) {
        const double m0 = prefix[k] / k, m1 = (prefix[n] - prefix[k]) / (n - k);
        const double score = static_cast<double>(k) * (n - k) * (m1 - m0) * (m1 - m0);
        if (score > bestScore) {
            bestScore = score;
            cut = k;
        }
    }
    // Medians are robust to the odd smudge or scratched-out bubble in either cluster.
    scale.empty = cut > 0 ? d[cut / 2] : d[n / 2];
    const double filled = cut < n ? d[cut + (n - cut) / 2] : d[n - 1];
    // Two real clusters are far apart compared with how much the empty bubbles differ among themselves
    // (their printed letters, paper grain); a blank sheet split in two by the arithmetic is not.
    std::vector<double> deviations;
    for (std::size_t i = 0; i < cut; ++i) {
        deviations.push_back(std::abs(d[i] - scale.empty));
    }
    double spread = 0;
    if (!deviations.empty()) {
        std::nth_element(deviations.begin(),
                         deviations.begin() + static_cast<std::ptrdiff_t>(deviations.size() / 2),
                         deviations.end());
        spread = deviations[deviations.size() / 2];
    }
    const double gap = filled - scale.empty;
    scale.hasMarks =
        gap >= tuning.minFillContrast && gap >= tuning.clusterSeparation * std::max(spread, 0.005);
    if (scale.hasMarks) {
        scale.filled = filled;
    } else {
        // No second cluster: every bubble is empty; keep the empty cluster as the whole sheet's median
        // and expect marks a full contrast step above it, so nothing faint reads as clear.
        scale.empty = d[n / 2];
        scale.filled = scale.empty + 2 * tuning.minFillContrast;
    }
    return scale;
}

namespace {

// Each choice's own evidence of ink: how far its centre disc or its darkest quarter reads above what
// that choice's printed letter alone gives on this sheet. The centre disc sees light full fills, the
// quarter sees half fills, ticks and marks on the bubble's edge that the disc misses.
// A quarter counts only above its letter's typical peak plus `peakScatter`.
std::vector<double> ownEvidence(const std::vector<double>& levels, const std::vector<double>& baselines,
                                const std::vector<double>& peakLevels,
                                const std::vector<double>& peakBaselines, double peakScatter) {
    const auto own = [](const std::vector<double>& v, const std::vector<double>& base, std::size_t c,
                        double extra) {
        return c < v.size() ? std::max(0.0, v[c] - (c < base.size() ? base[c] : 0.0) - extra) : 0.0;
    };
    std::vector<double> evidence;
    for (std::size_t c = 0; c < levels.size(); ++c) {
        evidence.push_back(
            std::max(own(levels, baselines, c, 0.0), own(peakLevels, peakBaselines, c, peakScatter)));
    }
    return evidence;
}

// The bubble of the row (other than `skip`) that stands out of the others: at least `minLevel` and
// `contrast` times darker than the row's typical other bubble. -1 when none does.
int standingOut(const std::vector<double>& evidence, int skip, double minLevel, double contrast) {
    std::vector<double> rest;
    int best = -1;
    for (std::size_t c = 0; c < evidence.size(); ++c) {
        if (static_cast<int>(c) == skip) {
            continue;
        }
        rest.push_back(evidence[c]);
        if (best < 0 || evidence[c] > evidence[static_cast<std::size_t>(best)]) {
            best = static_cast<int>(c);
        }
    }
    if (best < 0 || rest.size() < 2) {
        return -1;
    }
    const double level = evidence[static_cast<std::size_t>(best)];
    rest.erase(std::find(rest.begin(), rest.end(), level));
    std::nth_element(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(rest.size() / 2), rest.end());
    const double typical = rest[rest.size() / 2];
    return level >= minLevel && level >= contrast * (typical + 0.01) ? best : -1;
}

// A row's evidence of ink per choice, and what it takes to be a lone answer.
struct RowInk {
    std::vector<double> evidence; // centre disc or darkest quarter, see ownEvidence
    std::vector<double> centre;   // the centre disc alone
    std::vector<double> quarter;  // the darkest quarter alone, the sheet's scatter not taken off
    double markContrast = 0;      // darkness per level step on this sheet, 0 when not known
    double levelScatter = 0;      // how far this sheet's unmarked centre discs scatter above their letters

    // Enough ink to be a half fill, a tick or a light full fill rather than what a rubbed-out mark
    // leaves. A rubbed-out fill is a light, even grey whatever the student's hand, so where the
    // sheet's scale is known an even mark must darken the paper by the ink a light fill leaves: it
    // passes from the floor level of its centre disc, while a quarter alone still needs the full
    // lone-mark level (the scatter of printed letters in the quarters chooses no answers). A mark with
    // a shape, one quarter plainly darker than the centre (a tick, a half fill), is no smear and
    // passes at the lone-mark level as it is.
    // The ink is what the bubble adds over the row's typical other bubble: light that dims a whole
    // row (a shadow, a darker band of the photo) adds the same to every bubble of it, no ink.
    bool enough(std::size_t c, const MarkTuning& tuning) const {
        if (markContrast <= 0) {
            return evidence[c] >= tuning.loneMarkLevel;
        }
        const bool shaped = quarter[c] >= centre[c] + tuning.loneMarkShape;
        const bool inked = (evidence[c] - typicalOther(c)) * markContrast >= tuning.loneMarkInk &&
                           (evidence[c] >= tuning.loneMarkLevel || centre[c] >= tuning.loneMarkFloor);
        return inked || (shaped && evidence[c] >= tuning.loneMarkLevel);
    }

    // The median evidence of the row's bubbles other than `c` (the lower middle of an even count).
    double typicalOther(std::size_t c) const {
        std::vector<double> rest;
        for (std::size_t i = 0; i < evidence.size(); ++i) {
            if (i != c) {
                rest.push_back(evidence[i]);
            }
        }
        if (rest.empty()) {
            return 0;
        }
        const auto middle = rest.begin() + static_cast<std::ptrdiff_t>((rest.size() - 1) / 2);
        std::nth_element(rest.begin(), middle, rest.end());
        return *middle;
    }
};

// In a row without a clear mark, the one bubble that is the student's likely choice: it carries
// enough ink (RowInk::enough) and stands well above every other bubble of the row. Two similar weak
// marks give none. -1 when none does.
int loneMark(const RowInk& ink, const MarkTuning& tuning) {
    const std::vector<double>& evidence = ink.evidence;
    if (evidence.size() < 2) {
        return -1;
    }
    std::vector<int> order(evidence.size());
    for (std::size_t c = 0; c < order.size(); ++c) {
        order[c] = static_cast<int>(c);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return evidence[static_cast<std::size_t>(a)] > evidence[static_cast<std::size_t>(b)];
    });
    const auto best = static_cast<std::size_t>(order[0]);
    // The second bubble counts by what it shows beyond the sheet's scatter of unmarked centre discs:
    // on a noisy photo an empty bubble reads that high of itself and must not cancel a clear maybe.
    const double second = std::max(0.0, evidence[static_cast<std::size_t>(order[1])] -
                                             std::min(ink.levelScatter, tuning.loneMarkNoiseCap));
    const bool stands = ink.enough(best, tuning) &&
                        evidence[best] >= tuning.loneMarkContrast * second + tuning.loneMarkMargin;
    return stands ? order[0] : -1;
}

// The bubbles of a row that carry a partial mark: by the centre disc, or by their own ink anywhere
// inside (a half fill or tick the disc misses), or with as much ink as a lone answer needs.
std::vector<int> weakMarks(const std::vector<double>& levels, const RowInk& ink, const MarkTuning& tuning) {
    std::vector<int> weak;
    for (std::size_t c = 0; c < levels.size(); ++c) {
        if (levels[c] >= tuning.partialLevel || ink.evidence[c] >= tuning.loneMarkLevel ||
            ink.enough(c, tuning)) {
            weak.push_back(static_cast<int>(c));
        }
    }
    return weak;
}

// A row that reads lighter than the sheet's typical row (light or shadow changing across it) leaves
// every quarter below its baseline, and a thin stroke in one bubble then never reaches the sheet's
// levels: such a quarter is still plainly darker than the same quarters of its own row. -1 when none.
int aboveItsRow(const std::vector<double>& peakLevels, const std::vector<double>& peakBaselines, int skip,
                const MarkTuning& tuning) {
    std::vector<double> residual;
    for (std::size_t c = 0; c < peakLevels.size(); ++c) {
        residual.push_back(peakLevels[c] - (c < peakBaselines.size() ? peakBaselines[c] : 0.0));
    }
    int best = -1;
    std::vector<double> rest;
    for (std::size_t c = 0; c < residual.size(); ++c) {
        if (static_cast<int>(c) == skip) {
            continue;
        }
        if (best < 0 || residual[c] > residual[static_cast<std::size_t>(best)]) {
            if (best >= 0) {
                rest.push_back(residual[static_cast<std::size_t>(best)]);
            }
            best = static_cast<int>(c);
        } else {
            rest.push_back(residual[c]);
        }
    }
    if (best < 0 || rest.size() < 2) {
        return -1;
    }
    std::nth_element(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(rest.size() / 2), rest.end());
    const double stands = residual[static_cast<std::size_t>(best)] - rest[rest.size() / 2];
    return residual[static_cast<std::size_t>(best)] >= tuning.aboveScatterLevel &&
                   stands >= tuning.aboveRowLevel
               ? best
               : -1;
}

// Beside the clear mark `clear`, the bubble that stands out of the rest of its row by the row's own
// level: in a row lighter than the sheet's typical one (uneven light on a photo) the other bubbles
// read below their letters' baselines, and an erasure there reads less above the sheet's levels than
// it stands above its row. Its centre (baseline taken off, not clamped) must stand `minLift` above the
// median of the row's other unmarked bubbles, and `rowAlikeFactor` times as far as those differ among
// themselves, so that a row of unevenly printed letters raises no flag; and it must be the row's
// darkest other bubble by the contrast a faint second mark needs. -1 when none does.
int aboveAlikeRow(const std::vector<double>& levels, const std::vector<double>& baselines,
                  const std::vector<double>& evidence, int clear, double minLift, const MarkTuning& tuning) {
    const int best = standingOut(evidence, clear, 0.0, tuning.faintSecondContrast);
    if (best < 0) {
        return -1;
    }
    std::vector<double> rest;
    for (std::size_t c = 0; c < levels.size(); ++c) {
        if (static_cast<int>(c) != clear && static_cast<int>(c) != best) {
            rest.push_back(levels[c] - (c < baselines.size() ? baselines[c] : 0.0));
        }
    }
    if (rest.size() < 2) {
        return -1;
    }
    std::sort(rest.begin(), rest.end());
    const auto b = static_cast<std::size_t>(best);
    const double lift = levels[b] - (b < baselines.size() ? baselines[b] : 0.0) - rest[(rest.size() - 1) / 2];
    return lift >= minLift && lift >= tuning.rowAlikeFactor * (rest.back() - rest.front()) ? best : -1;
}

// The sheet's scatter keeps a quarter from choosing an answer, never from raising a flag: a decision
// without a suspect is flagged when a quarter is plainly darker than the same quarters of the rest of
// its row, or (on a sheet with uneven quarters) above the sheet's whole scatter band.
void flagDarkQuarter(QuestionDecision& out, const std::vector<double>& peakLevels,
                     const std::vector<double>& peakBaselines, double peakScatter, const MarkTuning& tuning) {
    const std::vector<double> none(peakLevels.size(), 0.0);
    const int clearOne = out.choice.value_or(-1);
    int other = standingOut(ownEvidence(none, {}, peakLevels, peakBaselines, 0.0), clearOne,
                            tuning.offCentreLevel, tuning.offCentreContrast);
    if (other < 0) {
        const std::vector<double> above = ownEvidence(none, {}, peakLevels, peakBaselines, peakScatter);
        for (std::size_t c = 0; c < above.size(); ++c) {
            const bool darkest = other < 0 || above[c] > above[static_cast<std::size_t>(other)];
            if (static_cast<int>(c) != clearOne && above[c] >= tuning.aboveScatterLevel && darkest) {
                other = static_cast<int>(c);
            }
        }
    }
    if (other < 0) {
        other = aboveItsRow(peakLevels, peakBaselines, clearOne, tuning);
    }
    if (other >= 0 && clearOne >= 0) {
        out.suspect = SuspectKind::faintSecond;
        out.choices = {std::min(clearOne, other), std::max(clearOne, other)};
    } else if (other >= 0) {
        out.suspect = SuspectKind::ambiguous;
        out.choices = {other};
    }
}

} // namespace

QuestionDecision decideQuestion(const std::vector<double>& levels, const MarkTuning& tuning,
                                const std::vector<double>& baselines, const std::vector<double>& peakLevels,
                                const std::vector<double>& peakBaselines, double peakScatter,
                                double levelScatter, double markContrast) {
    QuestionDecision out;
    for (double level : levels) {
        out.levels.push_back(std::clamp(level, 0.0, 1.0));
    }
    std::vector<int> clear, partial;
    for (std::size_t c = 0; c < levels.size(); ++c) {
        if (levels[c] >= tuning.clearLevel) {
            clear.push_back(static_cast<int>(c));
        } else if (levels[c] >= tuning.partialLevel) {
            partial.push_back(static_cast<int>(c));
        }
    }
    const std::vector<double> evidence =
        ownEvidence(levels, baselines, peakLevels, peakBaselines, peakScatter);
    const RowInk ink{evidence, ownEvidence(levels, baselines, {}, {}, 0.0),
                     ownEvidence(std::vector<double>(levels.size(), 0.0), {}, peakLevels, peakBaselines, 0.0),
                     markContrast, levelScatter};
    // A faint mark must also stand above the scatter of this sheet's unmarked centre discs: printed
    // letters on some forms vary more than a rubbed-out mark on others. Capped, so that a photo's
    // uneven light never hides an erasure that a plain level would flag.
    const auto faintLevel = [&](double level) {
        return std::max(level, std::min(tuning.faintScatterCap, tuning.faintScatterFactor * levelScatter));
    };
    if (clear.size() >= 2) {
        out.suspect = SuspectKind::doubleMark;
        out.choices = clear;
    } else if (clear.size() == 1) {
        out.choice = clear.front();
        // A partial mark beside the clear one, or an erased or faint one that stays below the partial
        // level yet stands out of its row (a rubbed-out fill smears thin over the whole bubble): flagged.
        std::vector<int> others = partial;
        if (others.empty()) {
            int second = standingOut(evidence, clear.front(), faintLevel(tuning.faintSecondLevel),
                                     tuning.faintSecondContrast);
            if (second < 0) {
                second = aboveAlikeRow(levels, baselines, evidence, clear.front(),
                                       faintLevel(tuning.faintSecondLevel), tuning);
            }
            if (second >= 0) {
                others.push_back(second);
            }
        }
        if (!others.empty()) {
            out.suspect = SuspectKind::faintSecond;
            out.choices = clear;
            out.choices.insert(out.choices.end(), others.begin(), others.end());
            std::sort(out.choices.begin(), out.choices.end());
        } else if (levels[static_cast<std::size_t>(clear.front())] < tuning.sureLevel) {
            // Only just over the bar: a large half fill or a light fill as easily as a hasty full one.
            out.suspect = SuspectKind::ambiguous;
            out.choices = clear;
        }
    } else if (const int lone = loneMark(ink, tuning); lone >= 0) {
        // A half fill, a tick or a light fill alone in its row: most likely the student's answer, but
        // never passed without a look.
        out.choice = lone;
        out.suspect = SuspectKind::ambiguous;
        out.choices = {lone};
    } else if (const std::vector<int> weak = weakMarks(levels, ink, tuning); !weak.empty()) {
        // Partial marks none of which stands out: no answer, flagged with the marks seen.
        out.suspect = SuspectKind::ambiguous;
        out.choices = weak;
    } else if (const int faint =
                   standingOut(evidence, -1, faintLevel(tuning.faintLoneLevel), tuning.faintSecondContrast);
               faint >= 0) {
        // Too faint to be an answer, yet plainly darker than the rest of its row: blank, flagged.
        out.suspect = SuspectKind::ambiguous;
        out.choices = {faint};
    }
    if (out.suspect == SuspectKind::none && !peakLevels.empty()) {
        flagDarkQuarter(out, peakLevels, peakBaselines, peakScatter, tuning);
    }
    return out;
}

} // namespace bubblescope
