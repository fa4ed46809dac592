/*
 * Paints a random surface to lie behind a photographed sheet. Desk and cloth are built as a
 * floating-point brightness map multiplied by one base colour, while the papers variant draws
 * printed sheets on top of a desk. The surface is made at half size and then enlarged to the
 * requested size, so lengths in the painting functions are in half-size pixels.
 */
#include "capture_background.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace sheetsynth {
namespace {

// Fills a coarse grid with random values and enlarges it smoothly. The size of `small` sets the
// size of the patches: fewer cells give broader ones. Cubic interpolation can overshoot `lo` and
// `hi` slightly.
cv::Mat smoothNoise(cv::Size small, cv::Size full, double lo, double hi, Random& rng) {
    cv::Mat n(small, CV_32F);
    cv::RNG cvRng(rng.next());
    cvRng.fill(n, cv::RNG::UNIFORM, lo, hi);
    cv::Mat out;
    cv::resize(n, out, full, 0, 0, cv::INTER_CUBIC);
    return out;
}

// Expects a one-channel float `shade` and a colour in BGR order. A shade of 0.9 on a channel of
// 200 gives 180; the conversion to 8 bits clamps anything above 255.
cv::Mat tinted(const cv::Mat& shade, const cv::Vec3f& colour) {
    std::vector<cv::Mat> planes(3);
    for (int c = 0; c < 3; ++c)
        planes[c] = shade * colour[c];
    cv::Mat out;
    cv::merge(planes, out);
    out.convertTo(out, CV_8UC3);
    return out;
}

cv::Mat desk(cv::Size size, Random& rng) {
    const cv::Vec3f wood(rng.uniform(40, 90), rng.uniform(80, 130), rng.uniform(120, 190));
    const bool alongX = rng.chance(0.5);
    // Grain: noise stretched hard along one axis, over a slower variation of tone.
    const cv::Size streaks = alongX ? cv::Size(6, size.height / 3) : cv::Size(size.width / 3, 6);
    cv::Mat shade = smoothNoise(streaks, size, 0.75, 1.1, rng).mul(smoothNoise({4, 4}, size, 0.85, 1.1, rng));
    return tinted(shade, wood);
}

cv::Mat cloth(cv::Size size, Random& rng) {
    const cv::Vec3f colour(rng.uniform(40, 200), rng.uniform(40, 200), rng.uniform(40, 200));
    cv::Mat shade(size, CV_32F);
    // The wavelength is 2π times `period`, so about 16 to 31 pixels. The weave keeps the shade
    // between 0.84 and 0.96 before the broader noise is applied.
    const double period = rng.uniform(2.5, 5.0), phase = rng.uniform(0, 6.28);
    for (int y = 0; y < size.height; ++y) {
        auto* row = shade.ptr<float>(y);
        const double wy = std::sin(y / period + phase);
        for (int x = 0; x < size.width; ++x)
            row[x] = float(0.9 + 0.06 * wy * std::sin(x / period));
    }
    shade = shade.mul(smoothNoise({8, 8}, size, 0.8, 1.1, rng));
    return tinted(shade, colour);
}

cv::Mat papers(cv::Size size, Random& rng) {
    cv::Mat out = desk(size, rng);
    const int n = rng.integer(1, 3);
    for (int i = 0; i < n; ++i) {
        // Only the centre has to lie on the surface, so sheets may run over its edges, where
        // drawing clips them.
        const cv::Point2f centre(float(rng.uniform(0, size.width)), float(rng.uniform(0, size.height)));
        const float w = float(size.width * rng.uniform(0.4, 0.8)), h = w * 1.414f;
        const cv::RotatedRect sheet(centre, cv::Size2f(w, h), float(rng.uniform(0, 360)));
        cv::Point2f p[4];
        sheet.points(p);
        std::vector<cv::Point> poly(p, p + 4);
        const int white = rng.integer(200, 245);
        cv::fillConvexPoly(out, poly, cv::Scalar(white, white, white - rng.integer(0, 15)), cv::LINE_AA);
        // Lines of print on the other papers.
        const cv::Point2f down = (p[1] - p[0]) * (1.0f / 40), across = p[3] - p[0];
        // The step is drawn anew on each pass, giving uneven line spacing of one or two fortieths
        // of the sheet's height.
        for (int line = 4; line < 36; line += rng.integer(1, 2)) {
            const cv::Point2f start = p[0] + down * float(line) + across * 0.08f;
            const cv::Point2f end = start + across * float(rng.uniform(0.4, 0.84));
            cv::line(out, start, end, cv::Scalar::all(rng.integer(60, 120)), std::max(1, int(w / 300)),
                     cv::LINE_AA);
        }
    }
    return out;
}

} // namespace

cv::Mat makeBackground(cv::Size size, Random& rng, std::string* kind) {
    // Drawn at half size: backgrounds are out of focus anyway, and it halves the cost.
    const cv::Size half(std::max(8, size.width / 2), std::max(8, size.height / 2));
    // Gives a desk in 40 % of cases, a cloth in 30 % and papers in 30 %.
    const double u = rng.unit();
    cv::Mat small;
    if (u < 0.4) {
        *kind = "desk";
        small = desk(half, rng);
    } else if (u < 0.7) {
        *kind = "cloth";
        small = cloth(half, rng);
    } else {
        *kind = "papers";
        small = papers(half, rng);
    }
    cv::Mat out;
    cv::resize(small, out, size, 0, 0, cv::INTER_LINEAR);
    return out;
}

} // namespace sheetsynth
