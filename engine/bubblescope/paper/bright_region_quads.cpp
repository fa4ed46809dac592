#include "bubblescope/paper/bright_region_quads.h"

#include "bubblescope/paper/paper_side_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>

namespace bubblescope {
namespace {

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
            return SideLine{a, (b - a) / std::max(1e-6f, static_cast<float>(cv::norm(b - a)))};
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

// A rough quadrilateral from the outline's convex hull: the coarsest polygon approximation that still has
// four vertices, or the minimum-area rectangle when the outline is no quadrilateral at all.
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
    std::array<SideLine, 4> lines;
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
        if (normal.dot(line.point - centre) < 0) {
            normal = -normal;
        }
        line.point += normal * 0.5f;
    }
    Quad out = rough;
    for (int i = 0; i < 4; ++i) {
        if (const auto p = intersect(lines[(i + 3) % 4], lines[i])) {
            if (cv::norm(*p - rough[i]) <= tolerance * 4) {
                out[i] = *p;
            }
        }
    }
    return out;
}

} // namespace

BrightRegionQuads brightRegionQuads(const cv::Mat& blurred, double minAreaFraction) {
    BrightRegionQuads result;
    cv::Mat mask;
    result.otsuLevel = cv::threshold(blurred, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const double frameArea = static_cast<double>(blurred.cols) * blurred.rows;
    const float tolerance = std::max(2.0f, 0.01f * static_cast<float>(std::max(blurred.cols, blurred.rows)));
    const cv::Mat opening = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
    for (const double raise : {0.0, 20.0, 40.0}) {
        const double level = result.otsuLevel + raise;
        if (raise > 0) {
            if (level >= 245) {
                break;
            }
            cv::threshold(blurred, mask, level, 255, cv::THRESH_BINARY);
        }
        // Opening cuts thin bright bridges to other bright objects (a neighbouring page, a reflection).
        cv::morphologyEx(mask, mask, cv::MORPH_OPEN, opening);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        std::vector<std::pair<double, std::size_t>> bySize;
        for (std::size_t i = 0; i < contours.size(); ++i) {
            const double area = cv::contourArea(contours[i]);
            if (area >= minAreaFraction * frameArea) {
                bySize.emplace_back(area, i);
            }
        }
        std::sort(bySize.rbegin(), bySize.rend());
        for (std::size_t k = 0; k < std::min<std::size_t>(2, bySize.size()); ++k) {
            const auto& contour = contours[bySize[k].second];
            const Quad rough = orderCorners(roughQuad(contour, blurred.size()));
            const Quad quad = orderCorners(refineBySideLines(rough, contour, tolerance));
            if (isConvex(quad) && quadArea(quad) >= minAreaFraction * frameArea) {
                result.classic = result.classic || (raise == 0 && k == 0);
                result.quads.push_back(quad);
            }
        }
    }
    return result;
}

} // namespace bubblescope
