#include "bubblescope/paper/quad_evidence.h"

#include "bubblescope/paper/paper_side_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace bubblescope {

QuadEvidence quadEvidence(const cv::Mat& blurred, const Quad& quad, double paperLevel, double minStep,
                          double stopBelow) {
    // Candidates come from lines good to a pixel or two at the ends: look a few pixels either side.
    constexpr float kReach = 4.0f;
    cv::Point2f centre(0, 0);
    for (const auto& p : quad) {
        centre += p * 0.25f;
    }
    const cv::Rect2f inner(0, 0, static_cast<float>(blurred.cols - 1) - 1e-3f,
                           static_cast<float>(blurred.rows - 1) - 1e-3f);
    std::array<int, 4> supported{}, counted{}, onFrame{};
    std::array<std::vector<float>, 4> frameInside;
    std::vector<float> paperInside;
    std::array<double, 4> length{};
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = quad[i], b = quad[(i + 1) % 4];
        length[i] = cv::norm(b - a);
        const float len = std::max(1.0f, static_cast<float>(length[i]));
        const cv::Point2f dir = (b - a) / len;
        cv::Point2f normal(dir.y, -dir.x);
        if (normal.dot((a + b) * 0.5f - centre) < 0) {
            normal = -normal;
        }
        const int samples = std::clamp(static_cast<int>(len / 8), 12, 32);
        for (int k = 0; k < samples; ++k) {
            const cv::Point2f p = a + (b - a) * (0.04f + 0.92f * static_cast<float>(k) / (samples - 1));
            const cv::Point2f in = p - normal * kReach, out = p + normal * kReach;
            if (!inner.contains(in)) {
                continue; // a corner beyond the frame: no evidence either way
            }
            if (!inner.contains(out)) {
                frameInside[i].push_back(sampleBilinear(blurred, in));
                continue;
            }
            ++counted[i];
            const float inside = sampleBilinear(blurred, in);
            if (inside - sampleBilinear(blurred, out) >= minStep) {
                ++supported[i];
                paperInside.push_back(inside);
                continue;
            }
            // A miss: even with every sample still to come in favour, can this side still pass? Most of
            // the few thousand line candidates fail within their first side's first samples.
            const auto rest = static_cast<double>(samples - 1 - k);
            const auto sofar = static_cast<double>(counted[i] + frameInside[i].size());
            const auto best = static_cast<double>(supported[i] + frameInside[i].size()) + rest;
            if (sofar >= 3 && best < stopBelow * (sofar + rest)) {
                return {-1e9, best / (sofar + rest)};
            }
        }
        // Most candidates fail on some side: counting every frame sample as support, can this one pass?
        const auto hopeful = static_cast<double>(supported[i] + frameInside[i].size());
        const auto total = static_cast<double>(counted[i] + frameInside[i].size());
        if (total >= 3 && hopeful < stopBelow * total) {
            return {-1e9, hopeful / total};
        }
    }
    // The paper's brightness next to its visible edges; the frame-side samples must match it.
    float reference = static_cast<float>(paperLevel);
    if (!paperInside.empty()) {
        auto mid = paperInside.begin() + static_cast<std::ptrdiff_t>(paperInside.size() / 2);
        std::nth_element(paperInside.begin(), mid, paperInside.end());
        reference = std::max(reference, *mid - 30.0f);
    }
    QuadEvidence evidence{0, 1};
    for (int i = 0; i < 4; ++i) {
        for (const float v : frameInside[i]) {
            ++counted[i];
            onFrame[i] += v >= reference ? 1 : 0;
        }
        const int total = supported[i] + onFrame[i];
        const double share = counted[i] >= 3 ? static_cast<double>(total) / counted[i] : 0.0;
        evidence.minSupport = std::min(evidence.minSupport, share);
        // Bright paper up to the frame lets a side pass but adds nothing to the score: a neighbouring
        // page or a white desk looks the same there, and an outline grown over them would win.
        const double edgeShare = counted[i] >= 3 ? static_cast<double>(supported[i]) / counted[i] : 0.0;
        evidence.score += length[i] * (edgeShare - 2 * (1 - share));
    }
    return evidence;
}

} // namespace bubblescope
