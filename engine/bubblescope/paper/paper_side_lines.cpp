#include "bubblescope/paper/paper_side_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace bubblescope {

std::optional<cv::Point2f> intersect(const SideLine& a, const SideLine& b) {
    const float det = a.dir.x * b.dir.y - a.dir.y * b.dir.x;
    if (std::abs(det) < 1e-6f) {
        return std::nullopt;
    }
    const cv::Point2f d = b.point - a.point;
    const float t = (d.x * b.dir.y - d.y * b.dir.x) / det;
    return a.point + a.dir * t;
}

namespace {

// Offset along the outward normal of the strongest paper-to-background step in `profile` (sampled at
// whole steps from -half to +half), to a fraction of a sample; nothing when no clear step is there.
std::optional<float> stepOffset(const std::vector<float>& profile, int half, float minStep) {
    int best = -1;
    float bestD = 0;
    for (std::size_t s = 1; s + 1 < profile.size(); ++s) {
        const float d = profile[s + 1] - profile[s - 1];
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(s);
        }
    }
    // A step at the window's end is no located edge; a weak one is texture or noise.
    if (best <= 1 || best + 2 >= static_cast<int>(profile.size()) || bestD > -minStep) {
        return std::nullopt;
    }
    const float dm = profile[best] - profile[best - 2], d0 = bestD, dp = profile[best + 2] - profile[best];
    const float denom = dm - 2 * d0 + dp;
    const float offset = std::abs(denom) > 1e-6f ? 0.5f * (dm - dp) / denom : 0.0f;
    return static_cast<float>(best - half) + std::clamp(offset, -1.0f, 1.0f);
}

// Grey closing (maximum, then minimum over `width` samples) of a profile: fills dark dips narrower than
// `width` and keeps steps where they are.
std::vector<float> closeProfile(const std::vector<float>& profile, int width) {
    const int n = static_cast<int>(profile.size()), r = width / 2;
    std::vector<float> grown(profile.size()), out(profile.size());
    for (int i = 0; i < n; ++i) {
        grown[i] =
            *std::max_element(profile.begin() + std::max(0, i - r), profile.begin() + std::min(n, i + r + 1));
    }
    for (int i = 0; i < n; ++i) {
        out[i] =
            *std::min_element(grown.begin() + std::max(0, i - r), grown.begin() + std::min(n, i + r + 1));
    }
    return out;
}

} // namespace

Quad refineSidesOnEdges(const cv::Mat& grey, const Quad& coarse, float window, float minStep,
                        int closeWidth) {
    cv::Point2f centre(0, 0);
    for (const auto& p : coarse) {
        centre += p * 0.25f;
    }
    constexpr int kSamples = 60;
    std::array<SideLine, 4> lines;
    std::array<bool, 4> refined{};
    const int half = std::max(3, static_cast<int>(std::ceil(window))) + 1;
    const int margin = closeWidth > 1 ? closeWidth : 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = coarse[i], b = coarse[(i + 1) % 4];
        const float len = std::max(1.0f, static_cast<float>(cv::norm(b - a)));
        const cv::Point2f dir = (b - a) / len;
        cv::Point2f normal(dir.y, -dir.x);
        if (normal.dot((a + b) * 0.5f - centre) < 0) {
            normal = -normal; // outwards
        }
        std::vector<cv::Point2f> found;
        std::vector<float> profile;
        for (int k = 0; k < kSamples; ++k) {
            // The corner zones are left out: a torn or rounded corner, or a neighbouring side's shadow.
            const cv::Point2f base = a + (b - a) * (0.08f + 0.84f * static_cast<float>(k) / (kSamples - 1));
            const cv::Point2f lo = base - normal * static_cast<float>(half + margin);
            const cv::Point2f hi = base + normal * static_cast<float>(half + margin);
            if (std::min({lo.x, hi.x, lo.y, hi.y}) < 0 || std::max(lo.x, hi.x) >= grey.cols - 1 ||
                std::max(lo.y, hi.y) >= grey.rows - 1) {
                continue;
            }
            profile.clear();
            for (int s = -half - margin; s <= half + margin; ++s) {
                profile.push_back(sampleBilinear(grey, base + normal * static_cast<float>(s)));
            }
            if (margin > 0) {
                profile = closeProfile(profile, closeWidth);
                profile = std::vector<float>(profile.begin() + margin, profile.end() - margin);
            }
            if (const auto offset = stepOffset(profile, half, minStep)) {
                found.push_back(base + normal * *offset);
            }
        }
        if (found.size() >= kSamples / 3) {
            cv::Vec4f fit;
            cv::fitLine(found, fit, cv::DIST_HUBER, 0, 0.01, 0.01);
            lines[i] = {cv::Point2f(fit[2], fit[3]), cv::Point2f(fit[0], fit[1])};
            refined[i] = true;
        } else {
            lines[i] = {a, dir};
        }
    }
    Quad out = coarse;
    for (int i = 0; i < 4; ++i) {
        // Corner i is where side i-1 (ending in it) meets side i (starting from it).
        if (!refined[i] && !refined[(i + 3) % 4]) {
            continue;
        }
        if (const auto p = intersect(lines[(i + 3) % 4], lines[i])) {
            if (cv::norm(*p - coarse[i]) <= 3 * window) {
                out[i] = *p;
            }
        }
    }
    return out;
}

} // namespace bubblescope
