#include "bubblescope/paper_finder.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <vector>

namespace bubblescope {
namespace {

struct Line {
    cv::Point2f point;
    cv::Point2f dir; // unit
};

std::optional<cv::Point2f> intersect(const Line& a, const Line& b) {
    const float det = a.dir.x * b.dir.y - a.dir.y * b.dir.x;
    if (std::abs(det) < 1e-6f) {
        return std::nullopt;
    }
    const cv::Point2f d = b.point - a.point;
    const float t = (d.x * b.dir.y - d.y * b.dir.x) / det;
    return a.point + a.dir * t;
}

// A rough quadrilateral from the outline's convex hull: the coarsest polygon approximation that still has
// four vertices, or the minimum-area rectangle when the outline is no quadrilateral at all.
// A shadow or a finger over one corner cuts it off the bright region, which then has five or six
// sides. The paper's own four sides are still the longest ones: their lines, intersected in order,
// give back the hidden corner.
std::optional<std::array<cv::Point2f, 4>> longestSidesQuad(const std::vector<cv::Point>& hull,
                                                           cv::Size frame) {
    std::vector<cv::Point> approx;
    cv::approxPolyDP(hull, approx, 0.01 * cv::arcLength(hull, true), true);
    const std::size_t n = approx.size();
    if (n < 5 || n > 40) {
        return std::nullopt;
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        order[i] = i;
    }
    const auto length = [&](std::size_t i) { return cv::norm(approx[(i + 1) % n] - approx[i]); };
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return length(a) > length(b); });
    std::vector<std::size_t> sides(order.begin(), order.begin() + 4);
    std::sort(sides.begin(), sides.end());
    std::array<cv::Point2f, 4> quad;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto line = [&](std::size_t i) {
            const cv::Point2f a(approx[i]), b(approx[(i + 1) % n]);
            return Line{a, (b - a) / std::max(1e-6f, static_cast<float>(cv::norm(b - a)))};
        };
        const auto p = intersect(line(sides[k]), line(sides[(k + 1) % 4]));
        if (!p) {
            return std::nullopt;
        }
        quad[k] = *p;
    }
    const Quad ordered = orderCorners(quad);
    const double hullArea = cv::contourArea(hull);
    const cv::Rect2f allowed(-0.2f * frame.width, -0.2f * frame.height, 1.4f * frame.width,
                             1.4f * frame.height);
    const bool inside =
        std::all_of(quad.begin(), quad.end(), [&](const cv::Point2f& p) { return allowed.contains(p); });
    if (!inside || !isConvex(ordered) || quadArea(ordered) < 0.97 * hullArea ||
        quadArea(ordered) > 1.5 * hullArea) {
        return std::nullopt;
    }
    return quad;
}

std::array<cv::Point2f, 4> roughQuad(const std::vector<cv::Point>& contour, cv::Size frame) {
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull);
    if (const auto cut = longestSidesQuad(hull, frame)) {
        return *cut;
    }
    const double perimeter = cv::arcLength(hull, true);
    for (double eps = 0.01; eps <= 0.12; eps += 0.005) {
        std::vector<cv::Point> approx;
        cv::approxPolyDP(hull, approx, eps * perimeter, true);
        if (approx.size() == 4) {
            return {cv::Point2f(approx[0]), cv::Point2f(approx[1]), cv::Point2f(approx[2]),
                    cv::Point2f(approx[3])};
        }
        if (approx.size() < 4) {
            break;
        }
    }
    cv::Point2f box[4];
    cv::minAreaRect(hull).points(box);
    return {box[0], box[1], box[2], box[3]};
}

// Refits each side on the outline points near it (ignoring the rounded or torn corner zones) and
// intersects neighbouring sides: sub-pixel corners that do not depend on one contour vertex.
Quad refineBySideLines(const Quad& rough, const std::vector<cv::Point>& contour, float tolerance) {
    std::array<Line, 4> lines;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = rough[i], b = rough[(i + 1) % 4];
        const cv::Point2f ab = b - a;
        const float len = std::max(1.0f, static_cast<float>(cv::norm(ab)));
        const cv::Point2f dir = ab / len;
        std::vector<cv::Point2f> near;
        for (const auto& p : contour) {
            const cv::Point2f ap = cv::Point2f(p) - a;
            const float t = (ap.x * dir.x + ap.y * dir.y) / len;
            const float dist = std::abs(ap.x * dir.y - ap.y * dir.x);
            if (t > 0.1f && t < 0.9f && dist <= tolerance) {
                near.push_back(cv::Point2f(p));
            }
        }
        if (near.size() >= 8) {
            cv::Vec4f fit;
            cv::fitLine(near, fit, cv::DIST_HUBER, 0, 0.01, 0.01);
            lines[i] = {cv::Point2f(fit[2], fit[3]), cv::Point2f(fit[0], fit[1])};
        } else {
            lines[i] = {a, dir};
        }
    }
    // The outline runs through the centres of the outermost paper pixels, half a pixel inside the edge.
    cv::Point2f centre(0, 0);
    for (const auto& p : rough) {
        centre += p * 0.25f;
    }
    for (auto& line : lines) {
        cv::Point2f normal(line.dir.y, -line.dir.x);
        const cv::Point2f toLine = line.point - centre;
        if (normal.x * toLine.x + normal.y * toLine.y < 0) {
            normal = -normal;
        }
        line.point += normal * 0.5f;
    }
    Quad out = rough;
    for (int i = 0; i < 4; ++i) {
        // Corner i is where side i-1 (ending in it) meets side i (starting from it).
        if (const auto p = intersect(lines[(i + 3) % 4], lines[i])) {
            if (cv::norm(*p - rough[i]) <= tolerance * 4) {
                out[i] = *p;
            }
        }
    }
    return out;
}

float sampleBilinear(const cv::Mat& grey, cv::Point2f p) {
    const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    const float fx = p.x - static_cast<float>(x), fy = p.y - static_cast<float>(y);
    const auto* r0 = grey.ptr<std::uint8_t>(y);
    const auto* r1 = grey.ptr<std::uint8_t>(y + 1);
    return (1 - fy) * ((1 - fx) * r0[x] + fx * r0[x + 1]) + fy * ((1 - fx) * r1[x] + fx * r1[x + 1]);
}

// Moves each side onto the strongest bright-to-dark step across it in the full-resolution image: along
// a few dozen normals the step is located to a fraction of a pixel, and the side is refitted through
// those points. Sides along the frame edge (a page cut off by the photo) have no step and stay put.
Quad refineOnEdges(const cv::Mat& grey, const Quad& coarse, float window) {
    cv::Point2f centre(0, 0);
    for (const auto& p : coarse) {
        centre += p * 0.25f;
    }
    constexpr int kSamples = 40;
    std::array<Line, 4> lines;
    std::array<bool, 4> refined{};
    const int steps = std::max(3, static_cast<int>(std::ceil(window)));
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = coarse[i], b = coarse[(i + 1) % 4];
        const float len = std::max(1.0f, static_cast<float>(cv::norm(b - a)));
        const cv::Point2f dir = (b - a) / len;
        cv::Point2f normal(dir.y, -dir.x);
        if (normal.dot((a + b) * 0.5f - centre) < 0) {
            normal = -normal; // outwards
        }
        std::vector<cv::Point2f> found;
        for (int k = 0; k < kSamples; ++k) {
            const cv::Point2f base = a + (b - a) * (0.1f + 0.8f * static_cast<float>(k) / (kSamples - 1));
            const cv::Point2f lo = base - normal * static_cast<float>(steps + 1);
            const cv::Point2f hi = base + normal * static_cast<float>(steps + 1);
            if (std::min({lo.x, hi.x, lo.y, hi.y}) < 0 || std::max(lo.x, hi.x) >= grey.cols - 1 ||
                std::max(lo.y, hi.y) >= grey.rows - 1) {
                continue;
            }
            std::vector<float> profile;
            for (int s = -steps - 1; s <= steps + 1; ++s) {
                profile.push_back(sampleBilinear(grey, base + normal * static_cast<float>(s)));
            }
            // Paper inside, background outside: the step is the most negative derivative outwards.
            int best = -1;
            float bestD = 0;
            for (std::size_t s = 1; s + 1 < profile.size(); ++s) {
                const float d = profile[s + 1] - profile[s - 1];
                if (d < bestD) {
                    bestD = d;
                    best = static_cast<int>(s);
                }
            }
            if (best <= 1 || best + 2 >= static_cast<int>(profile.size()) || bestD > -30.0f) {
                continue; // no clear edge (or one at the window's end)
            }
            const float dm = profile[best] - profile[best - 2], d0 = bestD,
                        dp = profile[best + 2] - profile[best];
            const float denom = dm - 2 * d0 + dp;
            const float offset = std::abs(denom) > 1e-6f ? 0.5f * (dm - dp) / denom : 0.0f;
            found.push_back(
                base + normal * (static_cast<float>(best - steps - 1) + std::clamp(offset, -1.0f, 1.0f)));
        }
        if (found.size() >= kSamples / 2) {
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

} // namespace

PaperResult findPaper(const cv::Mat& grey, const PaperTuning& tuning) {
    PaperResult result{fullFrameQuad(grey.cols, grey.rows), false};
    if (grey.empty()) {
        return result;
    }
    const int longSide = std::max(grey.cols, grey.rows);
    // Whole-number reduction: OpenCV's area averaging has a fast path only for integer factors.
    const int step = std::max(1, (longSide + tuning.workLongSide - 1) / tuning.workLongSide);
    const double scale = 1.0 / step;
    cv::Mat small;
    if (step > 1) {
        cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    } else {
        small = grey;
    }
    cv::Mat blurred, mask;
    cv::GaussianBlur(small, blurred, cv::Size(5, 5), 0);
    cv::threshold(blurred, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // Opening cuts thin bright bridges to other bright objects (a neighbouring page, a window reflection).
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    const std::vector<cv::Point>* best = nullptr;
    double bestArea = 0;
    for (const auto& c : contours) {
        const double a = cv::contourArea(c);
        if (a > bestArea) {
            bestArea = a;
            best = &c;
        }
    }
    const double frameArea = static_cast<double>(small.cols) * small.rows;
    if (best == nullptr || bestArea < tuning.minAreaFraction * frameArea) {
        return result;
    }
    const Quad rough = orderCorners(roughQuad(*best, small.size()));
    const float tolerance = std::max(2.0f, 0.01f * static_cast<float>(std::max(small.cols, small.rows)));
    Quad corners = orderCorners(refineBySideLines(rough, *best, tolerance));
    if (!isConvex(corners) || quadArea(corners) < tuning.minAreaFraction * frameArea) {
        return result;
    }
    const float snap = static_cast<float>(tuning.frameSnapFraction * longSide);
    const auto w = static_cast<float>(grey.cols), h = static_cast<float>(grey.rows);
    for (auto& p : corners) {
        // Back to full resolution: pixel centres scale about their centres.
        p = cv::Point2f((p.x + 0.5f) / static_cast<float>(scale) - 0.5f,
                        (p.y + 0.5f) / static_cast<float>(scale) - 0.5f);
    }
    corners = refineOnEdges(grey, corners, 2.5f / static_cast<float>(scale));
    for (auto& p : corners) {
        // The mask's outermost pixels lie half a pixel inside the frame; page-filling scans snap to it.
        const float edge = snap + 1.0f / static_cast<float>(scale);
        p.x = p.x < edge ? 0.0f : (p.x > w - edge ? w : p.x);
        p.y = p.y < edge ? 0.0f : (p.y > h - edge ? h : p.y);
    }
    result.corners = corners;
    result.found = true;
    return result;
}

} // namespace bubblescope
