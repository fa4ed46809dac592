#include "bubblescope/grids/column_glyphs.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace bubblescope {
namespace {

constexpr int kPatch = 16; // cells are compared at this size, whatever their size on the sheet
// The middle of the cell, where its letter or number stands, is compared.
constexpr float kGlyphShare = 0.6f;
// A cell this much darker than its column's lightest is filled in.
constexpr double kFilledShare = 0.85;

std::optional<cv::Mat> patchAt(const cv::Mat& grey, cv::Point2f centre, float side) {
    const int s = std::max(4, static_cast<int>(std::lround(side)));
    const cv::Rect box(static_cast<int>(std::lround(centre.x - 0.5f * static_cast<float>(s))),
                       static_cast<int>(std::lround(centre.y - 0.5f * static_cast<float>(s))), s, s);
    if ((box & cv::Rect(0, 0, grey.cols, grey.rows)) != box) {
        return std::nullopt;
    }
    cv::Mat patch;
    cv::resize(grey(box), patch, cv::Size(kPatch, kPatch), 0, 0, cv::INTER_AREA);
    patch.convertTo(patch, CV_32F);
    return patch;
}

double correlation(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat score;
    cv::matchTemplate(a, b, score, cv::TM_CCOEFF_NORMED);
    const float v = score.at<float>(0, 0);
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

double columnLikeness(const cv::Mat& grey, const BubbleGrid& grid, int col) {
    std::vector<cv::Mat> patches;
    std::vector<double> means;
    for (int r = 0; r < grid.rows; ++r) {
        if (auto p = patchAt(grey, grid.at(r, col), kGlyphShare * grid.diameter)) {
            means.push_back(cv::mean(*p)[0]);
            patches.push_back(*p);
        }
    }
    if (patches.size() < 2) {
        return 1;
    }
    // A filled cell hides what is printed in it: cells far darker than the column's lightest one are
    // set aside.
    const double lightest = *std::max_element(means.begin(), means.end());
    std::vector<cv::Mat> kept;
    for (std::size_t i = 0; i < patches.size(); ++i) {
        if (means[i] >= kFilledShare * lightest) {
            kept.push_back(patches[i]);
        }
    }
    std::vector<double> scores;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        for (std::size_t j = i + 1; j < kept.size(); ++j) {
            scores.push_back(correlation(kept[i], kept[j]));
        }
    }
    if (scores.empty()) {
        return 1;
    }
    std::nth_element(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(scores.size() / 2), scores.end());
    return scores[scores.size() / 2];
}

std::optional<int> choiceColumnsByGlyphs(const cv::Mat& grey, const BubbleGrid& grid, int choiceCount,
                                         const GridTuning& tuning) {
    const int extra = grid.cols - choiceCount;
    if (grid.rows < 3 || choiceCount < 2 || extra < 1 || extra > tuning.maxExtraColumns) {
        return std::nullopt;
    }
    std::vector<double> likeness;
    for (int c = 0; c < grid.cols; ++c) {
        likeness.push_back(columnLikeness(grey, grid, c));
    }
    std::optional<int> found;
    for (int first = 0; first <= extra; ++first) {
        double inside = 1, outside = -1;
        for (int c = 0; c < grid.cols; ++c) {
            const bool in = c >= first && c < first + choiceCount;
            (in ? inside : outside) = in ? std::min(inside, likeness[c]) : std::max(outside, likeness[c]);
        }
        if (inside >= tuning.minChoiceColumnLikeness && outside <= inside - tuning.minColumnLikenessLead) {
            if (found) {
                return std::nullopt;
            }
            found = first;
        }
    }
    return found;
}

} // namespace bubblescope
