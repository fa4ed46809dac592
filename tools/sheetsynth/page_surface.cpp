/*
 * Maps a printed point on a flat sheet to its place in space once the sheet is bowed, curled or
 * creased. The constructor finds how far the ends of the bow draw together and tabulates paper
 * length along the curve. at() searches that table to turn a distance on the paper into a position
 * on the curve, then adds the lift of the creases, which does not shorten the sheet.
 */
#include "page_surface.h"

#include <algorithm>
#include <cmath>

namespace sheetsynth {
namespace {

constexpr int kSamples = 1024;

} // namespace

PageSurface::PageSurface(cv::Size2d pageMm, const PageShape& shape) : page_(pageMm), shape_(shape) {
    const double length = shape.bowAlongX ? pageMm.width : pageMm.height;
    chord_ = length;
    arc_.assign(kSamples, 0.0);
    if (shape.bowMm == 0) {
        for (int i = 0; i < kSamples; ++i)
            arc_[i] = length * i / (kSamples - 1);
        return;
    }
    // Find the chord whose curve z = bow·profile(x / chord) is exactly as long as the paper.
    for (int iteration = 0; iteration < 8; ++iteration) {
        // Measures the curve for the current chord, then scales the chord by the error. Paper 200
        // mm long with a 20 mm bow ends with a chord of about 195 mm.
        double s = 0;
        for (int i = 1; i < kSamples; ++i) {
            const double t0 = double(i - 1) / (kSamples - 1), t1 = double(i) / (kSamples - 1);
            const double dx = (t1 - t0) * chord_, dz = shape.bowMm * (profile(t1) - profile(t0));
            s += std::hypot(dx, dz);
            arc_[i] = s;
        }
        chord_ *= length / s;
    }
    for (auto& a : arc_)
        a = std::min(a, length);
}

// A curl rises with the square of the distance from the flat edge: halfway across, the lift is
// 0.25.
double PageSurface::profile(double t) const {
    if (!shape_.curl)
        return std::sin(CV_PI * t);
    const double from = shape_.curlAtFar ? t : 1 - t;
    return from * from;
}

double PageSurface::creaseLift(double u, double v) const {
    double lift = 0;
    for (const auto& c : shape_.creases) {
        const cv::Point2d d = c.to - c.from, p = cv::Point2d(u, v) - c.from;
        // Avoids dividing by zero. A crease of no length gets along = 0 and is skipped.
        const double len2 = std::max(1e-9, d.dot(d));
        const double along = p.dot(d) / len2;
        if (along <= 0 || along >= 1)
            continue;
        const double across = std::abs(p.x * d.y - p.y * d.x) / std::sqrt(len2);
        if (across >= c.widthMm)
            continue;
        // Fades out towards the crease's ends: a crumple's creases do not run off the sheet.
        lift += c.heightMm * (1 - across / c.widthMm) * std::sin(CV_PI * along);
    }
    return lift;
}

cv::Point3d PageSurface::at(double u, double v) const {
    const double q = shape_.bowAlongX ? u : v;
    const double length = shape_.bowAlongX ? page_.width : page_.height;
    // The paper length q along the bow, found back on the curve.
    const auto it = std::lower_bound(arc_.begin(), arc_.end(), std::clamp(q, 0.0, length));
    double t = 0;
    if (it != arc_.begin()) {
        // The min covers a length just past the last table entry, where the search returns the
        // end.
        const long i = std::min<long>(long(it - arc_.begin()), kSamples - 1);
        const double a0 = arc_[i - 1], a1 = arc_[i];
        const double f = a1 > a0 ? (std::clamp(q, 0.0, length) - a0) / (a1 - a0) : 0;
        t = (double(i - 1) + f) / (kSamples - 1);
    }
    const double p = t * chord_ - chord_ / 2;
    const double z = -shape_.bowMm * profile(t) - creaseLift(u, v);
    return shape_.bowAlongX ? cv::Point3d(p, v - page_.height / 2, z) : cv::Point3d(u - page_.width / 2, p, z);
}

} // namespace sheetsynth
