#pragma once
// How dark each bubble is, what counts as a mark on this particular sheet, and the per-question call.

#include "bubblescope/engine_options.h"

#include <map>
#include <opencv2/core.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace bubblescope {

// Local paper brightness everywhere on the flat sheet (ink removed by a max filter wider than a
// bubble), so that shadows and uneven light do not read as marks.
class PaperLevel {
public:
    PaperLevel(const cv::Mat& grey, float bubbleDiameter);
    float at(cv::Point2f p) const;

private:
    friend class PaperLevels;
    struct FromReduced {};
    PaperLevel(FromReduced, const cv::Mat& reduced, int window);
    static cv::Mat reduced(const cv::Mat& grey);
    static int windowFor(float bubbleDiameter);

    cv::Mat level_; // CV_32F, reduced resolution
    float scale_ = 1;
};

// The paper levels of one flat sheet for every bubble size its readings ask for. The reduced copy
// they all start from (the dear part) is made once; a level once per filter window, so that bubble
// sizes that round to the same window share one (and it is the very level PaperLevel would build).
class PaperLevels {
public:
    explicit PaperLevels(cv::Mat grey) : grey_(std::move(grey)) {}
    const cv::Mat& grey() const { return grey_; }
    const PaperLevel& forDiameter(float bubbleDiameter);

private:
    cv::Mat grey_;
    cv::Mat reduced_;
    std::map<int, PaperLevel> levels_; // by filter window
};

// 0 (as bright as the paper) .. 1 (black) inside the printed ring of a bubble of `diameter`.
double bubbleDarkness(const cv::Mat& grey, const PaperLevel& paper, cv::Point2f centre, float diameter,
                      const MarkTuning& tuning);

// The darkest quarter of the bubble's inside, out to near the printed ring: a mark that covers only
// an edge of the bubble (a hasty stroke, a fill spilling over from beside) barely moves the centre
// disc's mean but darkens one quarter.
double bubblePeakDarkness(const cv::Mat& grey, const PaperLevel& paper, cv::Point2f centre, float diameter,
                          const MarkTuning& tuning);

// The sheet's own scale of darkness, learnt by splitting all answer bubbles into two clusters.
struct MarkScale {
    double empty = 0;  // typical darkness of an empty bubble (ring letter and paper grain included)
    double filled = 1; // typical darkness of a mark
    bool hasMarks = false;
    double level(double darkness) const; // 0..1 between the two
    // The same step, not clamped: below 0 for a bubble lighter than the typical empty one (a choice
    // whose printed letter is thinner than the others'), above 1 for one darker than the typical mark.
    double offset(double darkness) const;
};
MarkScale learnMarkScale(std::vector<double> darkness, const MarkTuning& tuning);

enum class SuspectKind { none, doubleMark, faintSecond, ambiguous };

struct QuestionDecision {
    std::optional<int> choice; // the answer, none for blank or undecided
    SuspectKind suspect = SuspectKind::none;
    std::vector<int> choices;   // choices involved in the suspect, ascending
    std::vector<double> levels; // one per choice, 0..1
};

// One clear mark: that choice. Two or more: a double. A clear mark with a partial, faint or erased
// one beside it: the clear one, flagged. No clear mark but one bubble well above the rest of its row
// (a half fill, a tick, a light fill): that choice, flagged ambiguous. Weak marks none of which stands
// out: no answer, flagged ambiguous. Nothing: blank.
// `levels`: the centre discs on the sheet's mark scale; `peakLevels`: the same bubbles' darkest
// quarters on that scale (empty when not sampled). Both may run below 0 and above 1 (MarkScale::offset),
// so that a letter lighter than the sheet's typical empty bubble keeps its own baseline; the decision's
// `levels` are clamped to 0..1. `baselines` and `peakBaselines`: each choice's
// typical level on this sheet (the darkness its printed letter adds), taken off before comparing the
// bubbles of a row; empty for none. `peakScatter`: how far this sheet's unmarked quarters scatter
// above their baselines; a quarter must exceed it to choose an answer, not to raise a flag.
// `levelScatter`: the same for the centre discs; a faint mark must stand above it to be flagged.
// `markContrast`: the darkness one level step stands for on this sheet (its filled minus its empty
// cluster), so that a lone weak mark is judged by the ink it adds; 0 when not known.
QuestionDecision decideQuestion(const std::vector<double>& levels, const MarkTuning& tuning,
                                const std::vector<double>& baselines = {},
                                const std::vector<double>& peakLevels = {},
                                const std::vector<double>& peakBaselines = {}, double peakScatter = 0,
                                double levelScatter = 0, double markContrast = 0);

} // namespace bubblescope
