/*
 * Paints a plan's marks, then its stray strokes, then its handwriting into the page image in
 * place. The painters turn millimetres into pixels with the factor k and draw white strokes into a
 * small float mask around the shape. They weaken that mask by grain, darkness or pressure, and
 * composite() blends the ink through it. A mark seeds its own random generator, so its look does
 * not depend on the other marks, while strays and handwriting share one generator and depend on
 * the order in which they are drawn.
 */
#include "mark_painter.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace sheetsynth {
namespace {

// Alpha-composites `ink` over the page through a 0..1 float mask placed at `roi`.
void composite(cv::Mat& page, cv::Rect roi, const cv::Mat& mask, const cv::Vec3f& ink) {
    // The roi may hang over the page's edge. Only the part on the page is visited, and subtracting
    // roi.x and roi.y below keeps the mask aligned with it. The mask must be CV_32F and as large
    // as the unclipped roi.
    const cv::Rect clipped = roi & cv::Rect(0, 0, page.cols, page.rows);
    for (int y = clipped.y; y < clipped.y + clipped.height; ++y) {
        auto* row = page.ptr<cv::Vec3b>(y);
        const float* m = mask.ptr<float>(y - roi.y);
        for (int x = clipped.x; x < clipped.x + clipped.width; ++x) {
            const float a = std::clamp(m[x - roi.x], 0.0f, 1.0f);
            if (a <= 0.0f)
                continue;
            for (int ch = 0; ch < 3; ++ch)
                row[x][ch] = cv::saturate_cast<uchar>(row[x][ch] * (1.0f - a) + ink[ch] * a);
        }
    }
}

// Colours are in BGR order, so the blue pen's 145 is its blue channel.
cv::Vec3f inkColour(const SheetPlan& plan) {
    if (plan.instrument == Instrument::pencil)
        return {62, 60, 58}; // graphite: never as black as ink
    return plan.blueInk ? cv::Vec3f(145, 45, 25) : cv::Vec3f(28, 28, 30);
}

// Graphite leaves a grainy, uneven layer; ink is nearly uniform.
void grain(cv::Mat& mask, const SheetPlan& plan, Random& rng) {
    // The noise is at most 1, so it can only weaken the mask, down to about 0.62 of its strength
    // for pencil and 0.9 for ink. The small blur joins single-pixel noise into soft specks.
    cv::Mat noise(mask.size(), CV_32F);
    cv::RNG cvRng(rng.next());
    const bool pencil = plan.instrument == Instrument::pencil;
    cvRng.fill(noise, cv::RNG::UNIFORM, pencil ? 0.62 : 0.9, 1.0);
    cv::GaussianBlur(noise, noise, cv::Size(3, 3), 0);
    cv::multiply(mask, noise, mask);
}

void paintFill(cv::Mat& page, const Mark& mark, const SheetPlan& plan, double k) {
    // The same seed gives the same fill again. Adding or reordering draws from rng changes the
    // look of existing seeds.
    Random rng(mark.seed);
    const double cx = mark.bubble.x * k, cy = mark.bubble.y * k;
    // Students over- and under-fill; the fill is an ellipse around the bubble, a little off-centre.
    const double rx = mark.bubble.r * k * rng.uniform(0.88, 1.12);
    const double ry = mark.bubble.r * k * rng.uniform(0.88, 1.12);
    const double ox = rng.normal(0, 0.07) * mark.bubble.r * k, oy = rng.normal(0, 0.07) * mark.bubble.r * k;
    const double strokeW =
        (plan.instrument == Instrument::pencil ? rng.uniform(0.5, 0.8) : rng.uniform(0.4, 0.6)) * k;
    // The margin leaves room for the off-centre shift, the stroke's thickness and its soft edge.
    // The roi starts on a whole pixel, and the fraction that this drops returns in `centre`.
    const int half = int(std::ceil(std::max(rx, ry) + strokeW * 2 + 2));
    const cv::Rect roi(int(cx) - half, int(cy) - half, 2 * half + 1, 2 * half + 1);
    cv::Mat mask = cv::Mat::zeros(roi.size(), CV_32F);

    const double angle = rng.uniform(0, CV_PI);
    const cv::Point2d along(std::cos(angle), std::sin(angle)), across(-along.y, along.x);
    const cv::Point2d centre(cx - roi.x + ox, cy - roi.y + oy);
    const double radius = (rx + ry) / 2;
    // Partial fills sweep from one side: the swept share of the disc matches `coverage`.
    const double from = -radius;
    double to = radius;
    if (mark.coverage < 0.98) {
        // Bisection, since the segment's area has no simple inverse. The share grows from 0 at u =
        // -1 through 0.5 at u = 0 to 1 at u = 1, so a coverage of 0.5 ends the sweep at the centre
        // line, to = 0. Thirty halvings leave an error far below a pixel.
        double lo = -radius, hi = radius;
        for (int i = 0; i < 30; ++i) {
            const double mid = (lo + hi) / 2, u = mid / radius;
            const double share = (std::acos(-u) - (-u) * std::sqrt(1 - u * u)) / CV_PI; // segment area / disc
            (share < mark.coverage ? lo : hi) = mid;
        }
        to = lo;
    }
    // Spacing is below the stroke's width, so neighbouring strokes overlap. Pencil spacing varies
    // from mark to mark, which makes some fills denser than others.
    const double spacing = strokeW * (plan.instrument == Instrument::pencil ? rng.uniform(0.55, 0.8) : 0.5);
    // With shift = 4, OpenCV reads coordinates in sixteenths of a pixel: 10.5 is passed as 168.
    // Without it the strokes would snap to whole pixels.
    const int shift = 4, scale = 1 << shift;
    // Parallel strokes step across the disc, and the half-width inset keeps the first one from
    // spilling over the rim. When coverage is near 0, `to` lies before the first stroke and
    // nothing is drawn.
    for (double t = from + strokeW / 2; t <= to; t += spacing) {
        const double u = std::clamp(t / radius, -1.0, 1.0);
        const double chord = std::sqrt(1 - u * u) * radius * rng.uniform(0.85, 1.05);
        const cv::Point2d mid = centre + across * t;
        const cv::Point2d a = mid - along * chord, b = mid + along * chord;
        cv::line(mask, cv::Point(int(a.x * scale), int(a.y * scale)),
                 cv::Point(int(b.x * scale), int(b.y * scale)), cv::Scalar(1.0),
                 std::max(1, int(std::lround(strokeW))), cv::LINE_AA, shift);
    }
    grain(mask, plan, rng);
    double darkness = mark.darkness;
    if (mark.style == MarkStyle::erased) {
        // Rubbed-out graphite: smeared wider and much lighter than the fill it was.
        const double sigma = 0.35 * k;
        cv::GaussianBlur(mask, mask, cv::Size(0, 0), sigma);
    }
    mask *= darkness;
    composite(page, roi, mask, inkColour(plan));
}

void paintPolyline(cv::Mat& page, const std::vector<cv::Point2d>& points, double widthPx, double darkness,
                   const SheetPlan& plan, Random& rng) {
    // The first point is read unconditionally, so a path needs at least one point. OpenCV ignores
    // an empty rectangle in a union, which is why the points below are given a size of 1 x 1.
    cv::Rect2d box(points[0], cv::Size2d(0, 0));
    for (const auto& p : points)
        box |= cv::Rect2d(p, cv::Size2d(1, 1));
    const int pad = int(widthPx * 2 + 3);
    const cv::Rect roi(int(box.x) - pad, int(box.y) - pad, int(box.width) + 2 * pad,
                       int(box.height) + 2 * pad);
    cv::Mat mask = cv::Mat::zeros(roi.size(), CV_32F);
    const int shift = 4, scale = 1 << shift;
    std::vector<cv::Point> shifted;
    for (const auto& p : points)
        shifted.emplace_back(int((p.x - roi.x) * scale), int((p.y - roi.y) * scale));
    cv::polylines(mask, shifted, false, cv::Scalar(1.0), std::max(1, int(std::lround(widthPx))), cv::LINE_AA,
                  shift);
    grain(mask, plan, rng);
    mask *= darkness;
    composite(page, roi, mask, inkColour(plan));
}

void paintTick(cv::Mat& page, const Mark& mark, const SheetPlan& plan, double k) {
    Random rng(mark.seed);
    const double r = mark.bubble.r * k, cx = mark.bubble.x * k, cy = mark.bubble.y * k;
    const double tilt = rng.normal(0, 0.15);
    // Takes offsets in bubble radii with y pointing down, turns them by the tilt and returns page
    // pixels. With no tilt and r = 10, (1.0, -1.1) lands 10 pixels right of the centre and 11
    // above it, so a tick reaches outside its bubble.
    auto at = [&](double dx, double dy) {
        const double x = dx * std::cos(tilt) - dy * std::sin(tilt),
                     y = dx * std::sin(tilt) + dy * std::cos(tilt);
        return cv::Point2d(cx + x * r, cy + y * r);
    };
    const std::vector<cv::Point2d> points = {at(-0.8 + rng.normal(0, 0.1), rng.normal(0, 0.1)),
                                             at(-0.15, 0.65 + rng.normal(0, 0.1)),
                                             at(1.0 + rng.normal(0, 0.1), -1.1 + rng.normal(0, 0.1))};
    paintPolyline(page, points, rng.uniform(0.35, 0.5) * k, mark.darkness, plan, rng);
}

void paintHandwriting(cv::Mat& page, const Handwriting& h, const SheetPlan& plan, double k, Random& rng) {
    const cv::Rect roi(int(h.box.x * k), int(h.box.y * k), int(h.box.w * k) + 1, int(h.box.h * k) + 1);
    cv::Mat mask = cv::Mat::zeros(roi.size(), CV_32F);
    // Letters take about 70% of the box's height: a box 80 pixels high gives 80 * 0.7 / 22, a
    // scale of about 2.5.
    const double scale = h.box.h * k * 0.7 / 22.0; // Hershey glyphs are about 22 units tall
    int baseline = 0;
    const auto size = cv::getTextSize(h.text, cv::FONT_HERSHEY_SCRIPT_SIMPLEX, scale, 1, &baseline);
    // Centres the text with a pixel of jitter and puts its baseline 18% above the box's bottom.
    // Text wider than the box starts near the left edge, and the mask cuts off the rest.
    const cv::Point origin(std::max(0, (roi.width - size.width) / 2) + rng.integer(-1, 1),
                           roi.height - int(roi.height * 0.18) + rng.integer(-1, 1));
    cv::putText(mask, h.text, origin, cv::FONT_HERSHEY_SCRIPT_SIMPLEX, scale, cv::Scalar(1.0),
                std::max(1, int(std::lround(0.3 * k))), cv::LINE_AA);
    mask *= plan.pressure;
    composite(page, roi, mask, inkColour(plan));
}

} // namespace

void paintMarks(cv::Mat& page, const SheetPlan& plan, double pxPerMm) {
    for (const auto& mark : plan.marks) {
        if (mark.style == MarkStyle::tick)
            paintTick(page, mark, plan, pxPerMm);
        else
            paintFill(page, mark, plan, pxPerMm);
    }
    // One generator serves the strays and the handwriting, seeded from the first mark so that the
    // same plan paints the same page. A plan without marks uses the fixed seed 1.
    Random rng(plan.marks.empty() ? 1 : plan.marks.front().seed ^ 0x5bd1e995u);
    for (const auto& stroke : plan.strays) {
        std::vector<cv::Point2d> points;
        for (const auto& p : stroke.path)
            points.emplace_back(p.x * pxPerMm, p.y * pxPerMm);
        paintPolyline(page, points, stroke.widthMm * pxPerMm, stroke.darkness, plan, rng);
    }
    for (const auto& h : plan.handwriting)
        paintHandwriting(page, h, plan, pxPerMm, rng);
}

} // namespace sheetsynth
