/*
 * Finds shapes on a grey sheet that could be bubbles. The ink is first separated from the paper
 * against its local mean, then outer contours are traced in that mask and filtered from the
 * cheapest test to the costliest: box size, aspect, filled share, convexity. A last pass drops
 * small shapes centred in larger ones. The result is ordered by x, not by row.
 */
#include "bubblescope/bubble_candidates.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

cv::Mat inkMask(const cv::Mat& grey, const CandidateTuning& tuning) {
    // adaptiveThreshold accepts only odd windows, so the lowest bit is set: 1000 columns at 0.03
    // give 30, then 31.
    int window = static_cast<int>(std::lround(grey.cols * tuning.thresholdWindowFraction)) | 1;
    window = std::max(window, 11);
    cv::Mat mask;
    cv::adaptiveThreshold(grey, mask, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, window,
                          tuning.thresholdOffset);
    return mask;
}

std::vector<Bubble> findBubbleCandidates(const cv::Mat& grey, const CandidateTuning& tuning,
                                         int maxCandidates) {
    std::vector<Bubble> out;
    if (grey.empty()) {
        return out;
    }
    const cv::Mat mask = inkMask(grey, tuning);
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    // Two-level hierarchy: every component's outer boundary is top level, even when the component sits
    // inside a printed box's hole, so bubbles in framed grids are still found.
    cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    const float minD = static_cast<float>(tuning.minDiameterFraction * grey.cols);
    const float maxD = static_cast<float>(tuning.maxDiameterFraction * grey.cols);
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (hierarchy[i][3] >= 0) {
            continue; // a hole
        }
        const cv::Rect box = cv::boundingRect(contours[i]);
        const auto w = static_cast<float>(box.width), h = static_cast<float>(box.height);
        if (w < minD || h < minD || w > maxD || h > maxD) {
            continue;
        }
        if (std::max(w, h) / std::min(w, h) > tuning.maxAspect) {
            continue;
        }
        const double area = cv::contourArea(contours[i]);
        // contourArea runs through the boundary pixels' centres while w and h count whole pixels,
        // so small shapes score low: a solid 10 x 10 square gives 81 of 100.
        if (area < tuning.minExtent * w * h) {
            continue;
        }
        std::vector<cv::Point> hull;
        cv::convexHull(contours[i], hull);
        const double hullArea = cv::contourArea(hull);
        if (hullArea <= 0 || area / hullArea < tuning.minSolidity) {
            continue;
        }
        // The centre is in pixel-centre coordinates: a box at x = 10, 5 wide, covers 10 to 14 and
        // is centred on 12.
        out.push_back({cv::Point2f(box.x + 0.5f * (w - 1), box.y + 0.5f * (h - 1)), w, h});
        if (static_cast<int>(out.size()) >= maxCandidates) {
            break;
        }
    }
    // Drop candidates whose centre lies inside a clearly larger one (a letter or dot inside a ring).
    std::sort(out.begin(), out.end(),
              [](const Bubble& a, const Bubble& b) { return a.centre.x < b.centre.x; });
    // Flags instead of erasing keep the indices valid, and a dropped shape can still drop those
    // inside it.
    std::vector<char> keep(out.size(), 1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // No box is wider than maxD, so centres further apart in x than half of it cannot be
        // nested; the sort by x lets the scan stop there.
        const float reach = 0.5f * maxD;
        for (std::size_t j = i + 1; j < out.size() && out[j].centre.x - out[i].centre.x <= reach; ++j) {
            for (auto [inner, outer] : {std::pair{i, j}, std::pair{j, i}}) {
                const Bubble& a = out[inner];
                const Bubble& b = out[outer];
                if (a.diameter() < 0.8f * b.diameter() &&
                    std::abs(a.centre.x - b.centre.x) < 0.5f * b.width &&
                    std::abs(a.centre.y - b.centre.y) < 0.5f * b.height) {
                    keep[inner] = 0;
                }
            }
        }
    }
    std::vector<Bubble> kept;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (keep[i]) {
            kept.push_back(out[i]);
        }
    }
    return kept;
}

} // namespace bubblescope
