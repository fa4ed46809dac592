#include "bubblescope/mark_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

PaperLevel::PaperLevel(const cv::Mat& grey, float bubbleDiameter) {
    // A quarter of the resolution is plenty for light that changes over centimetres.
    scale_ = 0.25f;
    cv::Mat small;
    cv::resize(grey, small, cv::Size(), scale_, scale_, cv::INTER_AREA);
    const int k = std::max(3, static_cast<int>(std::lround(2.2f * bubbleDiameter * scale_)) | 1);
    cv::dilate(small, small, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
    cv::GaussianBlur(small, small, cv::Size(k, k), 0);
    small.convertTo(level_, CV_32F);
}

float PaperLevel::at(cv::Point2f p) const {
    const int x = std::clamp(static_cast<int>(p.x * scale_), 0, level_.cols - 1);
    const int y = std::clamp(static_cast<int>(p.y * scale_), 0, level_.rows - 1);
    return std::max(1.0f, level_.at<float>(y, x));
}

double bubbleDarkness(const cv::Mat& grey, const PaperLevel& paper, cv::Point2f centre, float diameter,
                      const MarkTuning& tuning) {
    const float r = std::max(1.0f, 0.5f * diameter * static_cast<float>(tuning.innerRadius));
    const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - r)));
    const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - r)));
    const int x1 = std::min(grey.cols - 1, static_cast<int>(std::ceil(centre.x + r)));
    const int y1 = std::min(grey.rows - 1, static_cast<int>(std::ceil(centre.y + r)));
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
    const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - r)));
    const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - r)));
    const int x1 = std::min(grey.cols - 1, static_cast<int>(std::ceil(centre.x + r)));
    const int y1 = std::min(grey.rows - 1, static_cast<int>(std::ceil(centre.y + r)));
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
    return std::clamp((darkness - empty) / std::max(1e-6, filled - empty), 0.0, 1.0);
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

// The bubble of the row (other than `skip`) that stands out of the others: at least `minLevel` and
// `faintSecondContrast` times darker than the row's typical empty bubble, each choice's own empty level
// (its printed letter) taken off first. -1 when none does.
int standingOut(const std::vector<double>& levels, const std::vector<double>& baselines, int skip,
                double minLevel, const MarkTuning& tuning) {
    int best = -1;
    std::vector<double> rest;
    for (std::size_t c = 0; c < levels.size(); ++c) {
        if (static_cast<int>(c) == skip) {
            continue;
        }
        const double own = std::max(0.0, levels[c] - (c < baselines.size() ? baselines[c] : 0.0));
        rest.push_back(own);
        if (best < 0 || own > rest[static_cast<std::size_t>(best)]) {
            best = static_cast<int>(rest.size() - 1);
        }
    }
    if (best < 0 || rest.size() < 2) {
        return -1;
    }
    const double level = rest[static_cast<std::size_t>(best)];
    rest.erase(rest.begin() + best);
    std::nth_element(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(rest.size() / 2), rest.end());
    const double typical = rest[rest.size() / 2];
    if (level < minLevel || level < tuning.faintSecondContrast * (typical + 0.01)) {
        return -1;
    }
    // Back from the position among the others to the choice index.
    return skip >= 0 && best >= skip ? best + 1 : best;
}

} // namespace

QuestionDecision decideQuestion(const std::vector<double>& levels, const MarkTuning& tuning,
                                const std::vector<double>& baselines) {
    QuestionDecision out;
    out.levels = levels;
    std::vector<int> clear, partial;
    for (std::size_t c = 0; c < levels.size(); ++c) {
        if (levels[c] >= tuning.clearLevel) {
            clear.push_back(static_cast<int>(c));
        } else if (levels[c] >= tuning.partialLevel) {
            partial.push_back(static_cast<int>(c));
        }
    }
    if (clear.size() >= 2) {
        out.suspect = SuspectKind::doubleMark;
        out.choices = clear;
    } else if (clear.size() == 1 && !partial.empty()) {
        out.choice = clear.front();
        out.suspect = SuspectKind::faintSecond;
        out.choices = clear;
        out.choices.insert(out.choices.end(), partial.begin(), partial.end());
        std::sort(out.choices.begin(), out.choices.end());
    } else if (clear.size() == 1) {
        out.choice = clear.front();
        // An erased or very faint second mark beside a clear one stays below the partial level, yet it
        // stands out of its row: flag it when it is clearly darker than the row's other empty bubbles.
        const int second = standingOut(levels, baselines, clear.front(), tuning.faintSecondLevel, tuning);
        if (second >= 0) {
            out.suspect = SuspectKind::faintSecond;
            out.choices = {clear.front(), second};
            std::sort(out.choices.begin(), out.choices.end());
        }
    } else if (partial.empty()) {
        // No mark at all, unless one bubble is plainly darker than the rest of its row: a light or
        // half-done pencil fill the sheet's scale calls faint. Left blank, but flagged for a look.
        const int lone = standingOut(levels, baselines, -1, tuning.faintLoneLevel, tuning);
        if (lone >= 0) {
            out.suspect = SuspectKind::ambiguous;
            out.choices = {lone};
        }
    } else if (!partial.empty()) {
        out.suspect = SuspectKind::ambiguous;
        out.choices = partial;
        if (partial.size() == 1 && levels[static_cast<std::size_t>(partial.front())] >= tuning.likelyLevel) {
            out.choice = partial.front();
        }
    }
    return out;
}

void flagOffCentreMark(QuestionDecision& decision, const std::vector<double>& peakLevels,
                       const std::vector<double>& peakBaselines, const MarkTuning& tuning) {
    if (decision.suspect != SuspectKind::none) {
        return;
    }
    const int clear = decision.choice.value_or(-1);
    const int other = standingOut(peakLevels, peakBaselines, clear, tuning.offCentreLevel, tuning);
    if (other < 0) {
        return;
    }
    if (clear >= 0) {
        decision.suspect = SuspectKind::faintSecond;
        decision.choices = {std::min(clear, other), std::max(clear, other)};
    } else {
        decision.suspect = SuspectKind::ambiguous;
        decision.choices = {other};
    }
}

} // namespace bubblescope
