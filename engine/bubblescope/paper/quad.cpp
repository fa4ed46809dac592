/*
 * Corner arithmetic on four-point outlines; no state is kept between calls. The area, convexity
 * and side checks treat the corners as a closed ring in which corners i and (i + 1) % 4 bound side
 * i, so their input must already follow the outline. orderCorners makes such a ring from loose
 * points, and the two matching functions then only rotate it, never reverse it.
 */
#include "bubblescope/paper/quad.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace bubblescope {

Quad fullFrameQuad(int width, int height) {
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    return {cv::Point2f(0, 0), cv::Point2f(w, 0), cv::Point2f(w, h), cv::Point2f(0, h)};
}

Quad orderCorners(const std::array<cv::Point2f, 4>& points) {
    cv::Point2f centre(0, 0);
    for (const auto& p : points) {
        centre += p * 0.25f;
    }
    std::array<int, 4> idx{0, 1, 2, 3};
    // Image y grows downwards, so increasing atan2 runs clockwise on screen. The angles are taken once:
    // the outline search orders a few thousand candidate quadrilaterals per sheet.
    std::array<float, 4> angle{};
    for (int i = 0; i < 4; ++i) {
        angle[i] = std::atan2(points[i].y - centre.y, points[i].x - centre.x);
    }
    std::sort(idx.begin(), idx.end(), [&](int a, int b) { return angle[a] < angle[b]; });
    int start = 0;
    float best = 0;
    for (int i = 0; i < 4; ++i) {
        // The smallest x + y starts the ring. A diamond (50,0), (100,50), (50,100), (0,50) ties at
        // 50 between its top and left corners; the strict comparison keeps the top one, which has
        // the smaller angle.
        const float s = points[idx[i]].x + points[idx[i]].y;
        if (i == 0 || s < best) {
            best = s;
            start = i;
        }
    }
    Quad out;
    for (int i = 0; i < 4; ++i) {
        out[i] = points[idx[(start + i) % 4]];
    }
    return out;
}

Quad toFractions(const Quad& quad, int width, int height) {
    Quad out;
    for (int i = 0; i < 4; ++i) {
        // The floor of 1 avoids dividing by zero for an empty image. Clamping loses information: x
        // = -20 becomes 0 and comes back from fromFractions as 0.
        out[i] = cv::Point2f(std::clamp(quad[i].x / static_cast<float>(std::max(width, 1)), 0.0f, 1.0f),
                             std::clamp(quad[i].y / static_cast<float>(std::max(height, 1)), 0.0f, 1.0f));
    }
    return out;
}

Quad fromFractions(const Quad& fractions, int width, int height) {
    Quad out;
    for (int i = 0; i < 4; ++i) {
        out[i] = cv::Point2f(fractions[i].x * static_cast<float>(width),
                             fractions[i].y * static_cast<float>(height));
    }
    return out;
}

double quadArea(const Quad& quad) {
    double a = 0;
    for (int i = 0; i < 4; ++i) {
        const auto& p = quad[i];
        const auto& q = quad[(i + 1) % 4];
        // Shoelace sum, widened to double before multiplying so that large coordinates keep their
        // precision. Its sign depends on the winding, hence the absolute value below.
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::abs(a) / 2.0;
}

bool isConvex(const Quad& quad) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = quad[(i + 1) % 4] - quad[i];
        const cv::Point2f b = quad[(i + 2) % 4] - quad[(i + 1) % 4];
        const double cross = static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
        // Coincident corners or three in a line give no turn, so such an outline is rejected.
        if (std::abs(cross) < 1e-9) {
            return false;
        }
        const int s = cross > 0 ? 1 : -1;
        // A crossed outline turns twice each way and fails here.
        if (sign != 0 && s != sign) {
            return false;
        }
        sign = s;
    }
    return true;
}

double cornerDistance(const Quad& a, const Quad& b) {
    double best = std::numeric_limits<double>::max();
    for (std::size_t shift = 0; shift < a.size(); ++shift) {
        double worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Each starting corner is judged by its worst pair, so one stray corner cannot hide
            // behind three good ones.
            worst = std::max(worst, static_cast<double>(cv::norm(a[i] - b[(i + shift) % b.size()])));
        }
        best = std::min(best, worst);
    }
    return best;
}

Quad inOrderOf(const Quad& quad, const Quad& reference) {
    std::size_t bestShift = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (std::size_t shift = 0; shift < quad.size(); ++shift) {
        double distance = 0;
        for (std::size_t i = 0; i < quad.size(); ++i) {
            // The sum over all four pairs decides here. If `quad` starts at the reference's third
            // corner, shift 2 wins.
            distance += cv::norm(quad[(i + shift) % quad.size()] - reference[i]);
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            bestShift = shift;
        }
    }
    Quad out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = quad[(i + bestShift) % quad.size()];
    }
    return out;
}

bool cornerOnFrameEdge(const Quad& fractions, float tolerance) {
    return std::any_of(fractions.begin(), fractions.end(), [&](cv::Point2f p) {
        // Clamped corners are exactly 0 or 1, so they count even at zero tolerance.
        return p.x <= tolerance || p.y <= tolerance || p.x >= 1 - tolerance || p.y >= 1 - tolerance;
    });
}

bool sideOnFrameEdge(const Quad& fractions, float tolerance) {
    const auto onEdge = [&](cv::Point2f a, cv::Point2f b) {
        // Both ends must be near the same edge: (0, 0.5) to (0.5, 0) touches two edges but runs
        // along neither.
        return (a.x <= tolerance && b.x <= tolerance) || (a.y <= tolerance && b.y <= tolerance) ||
               (a.x >= 1 - tolerance && b.x >= 1 - tolerance) || (a.y >= 1 - tolerance && b.y >= 1 - tolerance);
    };
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        if (onEdge(fractions[i], fractions[(i + 1) % fractions.size()])) {
            return true;
        }
    }
    return false;
}

} // namespace bubblescope
