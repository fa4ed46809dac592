#include "bubblescope/paper/flatten.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>

namespace bubblescope {

namespace {

cv::Vec3d cross(const cv::Vec3d& a, const cv::Vec3d& b) {
    return a.cross(b);
}

// The sheet's own width : height from the perspective of its four corners (Zhang and He's rectangle
// method): the two vanishing directions of the sides give the camera's focal length and then the true
// proportion. The principal point is taken where the diagonals cross, the sheet's centre, as a phone
// is aimed at the middle of the page. None when the view is too near a plain affine one to tell (a scan
// or a photo taken straight from above), where the side lengths say it well enough.
std::optional<double> perspectiveAspect(const Quad& c) {
    const cv::Point2d a(c[0]), b(c[1]), d(c[2]), e(c[3]); // top-left, top-right, bottom-right, bottom-left
    // Diagonals a-d and b-e.
    const cv::Point2d r = d - a, s = e - b;
    const double den = r.x * s.y - r.y * s.x;
    if (std::abs(den) < 1e-9) {
        return std::nullopt;
    }
    const double t = ((b.x - a.x) * s.y - (b.y - a.y) * s.x) / den;
    const cv::Point2d centre = a + r * t;
    const auto h = [&](const cv::Point2d& p) { return cv::Vec3d(p.x - centre.x, p.y - centre.y, 1.0); };
    // Zhang and He's corner names: m1 (0,0), m2 (w,0), m3 (0,h), m4 (w,h).
    const cv::Vec3d m1 = h(a), m2 = h(b), m3 = h(e), m4 = h(d);
    const double k2 = cross(m1, m4).dot(m3) / cross(m2, m4).dot(m3);
    const double k3 = cross(m1, m4).dot(m2) / cross(m3, m4).dot(m2);
    const cv::Vec3d n2 = k2 * m2 - m1, n3 = k3 * m3 - m1;
    if (std::abs(n2[2] * n3[2]) < 1e-12) {
        return std::nullopt;
    }
    const double f2 = -(n2[0] * n3[0] + n2[1] * n3[1]) / (n2[2] * n3[2]);
    // A phone's focal length is about the size of its frame, so within a few times the sheet's own
    // size; outside that the vanishing points were too far off to measure it (a tilt along one side).
    const double diagonal = std::max(cv::norm(d - a), cv::norm(e - b));
    if (!(f2 > 0) || !std::isfinite(f2) || std::sqrt(f2) < 0.3 * diagonal || std::sqrt(f2) > 5.0 * diagonal) {
        return std::nullopt;
    }
    const double num = (n2[0] * n2[0] + n2[1] * n2[1]) / f2 + n2[2] * n2[2];
    const double div = (n3[0] * n3[0] + n3[1] * n3[1]) / f2 + n3[2] * n3[2];
    if (!(num > 0) || !(div > 0)) {
        return std::nullopt;
    }
    const double aspect = std::sqrt(num / div);
    if (!std::isfinite(aspect) || aspect < 0.2 || aspect > 5.0) {
        return std::nullopt;
    }
    return aspect;
}

} // namespace

cv::Size flatSizeFor(const Quad& c, const FlatTuning& tuning) {
    const double top = cv::norm(c[1] - c[0]), bottom = cv::norm(c[2] - c[3]);
    const double left = cv::norm(c[3] - c[0]), right = cv::norm(c[2] - c[1]);
    double w = std::max({top, bottom, 1.0});
    double h = std::max({left, right, 1.0});
    // Under perspective the longer of each pair of sides overstates the side nearer the camera; the
    // proportion comes from the perspective itself, the size from the longest side.
    // Only a clear perspective (opposite sides differing by a tenth) gives a stable focal length; the
    // side lengths are the better estimate for anything nearer a plain, straight-on view.
    const double taper = std::max(std::abs(1.0 - std::min(top, bottom) / std::max({top, bottom, 1.0})),
                                  std::abs(1.0 - std::min(left, right) / std::max({left, right, 1.0})));
    if (const auto aspect = taper >= tuning.minPerspectiveTaper ? perspectiveAspect(c) : std::nullopt) {
        const double longest = std::max(w, h);
        if (*aspect >= 1.0) {
            w = longest;
            h = longest / *aspect;
        } else {
            h = longest;
            w = longest * *aspect;
        }
    }
    const double longSide = std::max(w, h);
    double scale = 1.0;
    if (longSide > tuning.maxLongSide) {
        scale = tuning.maxLongSide / longSide;
    } else if (longSide < tuning.minLongSide) {
        scale = tuning.minLongSide / longSide;
    }
    return {std::max(1, static_cast<int>(std::lround(w * scale))),
            std::max(1, static_cast<int>(std::lround(h * scale)))};
}

std::vector<cv::Point2f> frameOnFlat(const FlatSheet& flat, const Quad& corners, cv::Size frame) {
    const auto w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
    // A corner snapped onto the frame's edge lies on it, not past it.
    constexpr float kOnEdge = 0.5f;
    const bool inside = std::all_of(corners.begin(), corners.end(), [&](cv::Point2f p) {
        return p.x >= -kOnEdge && p.y >= -kOnEdge && p.x <= w + kOnEdge && p.y <= h + kOnEdge;
    });
    if (inside) {
        return {};
    }
    cv::Point2f middle(0, 0);
    for (const cv::Point2f p : corners) {
        middle += 0.25f * p;
    }
    const double side = (flat.toFlat * cv::Vec3d(middle.x, middle.y, 1.0))[2];
    std::vector<cv::Point2f> out;
    for (const cv::Point2f p : fullFrameQuad(frame.width, frame.height)) {
        const cv::Vec3d v = flat.toFlat * cv::Vec3d(p.x, p.y, 1.0);
        // A frame corner beyond the flat sheet's horizon (on the other side of it from the page) has
        // no place on the sheet: no outline to give.
        if (!(v[2] * side > 1e-12)) {
            return {};
        }
        out.emplace_back(static_cast<float>(v[0] / v[2]), static_cast<float>(v[1] / v[2]));
    }
    return out;
}

FlatSheet flattenSheet(const cv::Mat& source, const Quad& corners, const FlatTuning& tuning) {
    const cv::Size size = flatSizeFor(corners, tuning);
    const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    const cv::Point2f src[4] = {corners[0], corners[1], corners[2], corners[3]};
    const cv::Point2f dst[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Mat m = cv::getPerspectiveTransform(src, dst);
    FlatSheet flat;
    flat.toFlat = cv::Matx33d(m);
    // A scan whose page fills the frame needs no resampling: the flat sheet is the image itself.
    if (size == source.size() && corners == fullFrameQuad(source.cols, source.rows)) {
        flat.image = source;
        return flat;
    }
    cv::warpPerspective(source, flat.image, m, size, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return flat;
}

} // namespace bubblescope
