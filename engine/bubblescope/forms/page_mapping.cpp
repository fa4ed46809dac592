/*
 * Carries printed places to sheet pixels through a 3x3 homography, and fits that homography to
 * measured pairs by linear least squares. The three models share six affine unknowns and differ in
 * which perspective terms are solved for; the others stay zero.
 */
#include "bubblescope/forms/page_mapping.h"

#include <algorithm>
#include <cmath>

namespace bubblescope {

cv::Point2f mapPoint(const PageMapping& h, cv::Point2f p) {
    const double x = h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2);
    const double y = h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2);
    const double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
    // Where the denominator vanishes the point has no finite image, so a place far outside the
    // sheet stands in for it.
    if (std::abs(w) < 1e-9) {
        return {-1e6f, -1e6f};
    }
    return {static_cast<float>(x / w), static_cast<float>(y / w)};
}

PageMapping fromAffine(const identity::PageToSheet& a) {
    return {a(0, 0), a(0, 1), a(0, 2), a(1, 0), a(1, 1), a(1, 2), 0, 0, 1};
}

// Repeating pairs multiplies their weight in the least squares. `other` must be a different
// object, as a vector cannot insert its own range.
void PointPairs::append(const PointPairs& other, int times) {
    for (int k = 0; k < times; ++k) {
        from.insert(from.end(), other.from.begin(), other.from.end());
        to.insert(to.end(), other.to.begin(), other.to.end());
    }
}

std::optional<PageMapping> fitMapping(const PointPairs& pairs, MappingModel model, cv::Size sheet) {
    const bool projective = model == MappingModel::projective;
    const bool down = model == MappingModel::perspectiveDown;
    const int unknowns = projective ? 8 : down ? 7 : 6;
    const int n = static_cast<int>(pairs.from.size());
    // Each pair gives two equations: an affine needs three pairs, the other two models four.
    if (2 * n < unknowns) {
        return std::nullopt;
    }
    // Pixels are scaled down first so that both sides of the system are of similar size.
    const double pixelScale = 1.0 / std::max(1, sheet.width);
    cv::Mat A = cv::Mat::zeros(2 * n, unknowns, CV_64F), b(2 * n, 1, CV_64F);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const double x = pairs.from[k].x, y = pairs.from[k].y;
        const double X = pairs.to[k].x * pixelScale, Y = pairs.to[k].y * pixelScale;
        double* rx = A.ptr<double>(2 * i);
        double* ry = A.ptr<double>(2 * i + 1);
        rx[0] = x, rx[1] = y, rx[2] = 1;
        ry[3] = x, ry[4] = y, ry[5] = 1;
        // Multiplying out the denominator keeps the system linear: X = a x + b y + c - g x X - h y
        // X.
        if (projective) {
            rx[6] = -x * X, rx[7] = -y * X;
            ry[6] = -x * Y, ry[7] = -y * Y;
        } else if (down) {
            // Column 6 holds the down term here, but the across term in the projective model.
            rx[6] = -y * X;
            ry[6] = -y * Y;
        }
        b.at<double>(2 * i) = X;
        b.at<double>(2 * i + 1) = Y;
    }
    cv::Mat h;
    if (!cv::solve(A, b, h, cv::DECOMP_SVD)) {
        return std::nullopt;
    }
    const auto v = [&](int k) { return h.at<double>(k); };
    const double acrossTerm = projective ? v(6) : 0;
    const double downTerm = projective ? v(7) : down ? v(6) : 0;
    // Only the first two rows carry pixels: at a width of 2000, a solved 0.4 becomes 800.
    const PageMapping m(v(0) / pixelScale, v(1) / pixelScale, v(2) / pixelScale, v(3) / pixelScale,
                        v(4) / pixelScale, v(5) / pixelScale, acrossTerm, downTerm, 1);
    // A fit that mirrors the page is not a registration.
    const double det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    // Written as !(det > 0) so that a NaN is refused too.
    if (!(det > 0) || !std::isfinite(det) || !std::isfinite(m(0, 2)) || !std::isfinite(m(1, 2)) ||
        !std::isfinite(m(2, 0)) || !std::isfinite(m(2, 1))) {
        return std::nullopt;
    }
    return m;
}

} // namespace bubblescope
