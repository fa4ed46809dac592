/*
 * Damages a copy of the drawn sheet and has makeScan scan it under harsher options. Crumples and
 * stains are shading multiplied into the page beforehand, so the scanner's scaling, blur and noise
 * act on them as on the print; low resolution, dropout and a cut corner go in as ScanOptions.
 * makeHardScan then rebuilds the record under its own kind and adds the damage to it.
 */
#include "capture.h"
#include "page_surface.h"
#include "photo_optics.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace sheetsynth {
namespace {

// Needs a float field of the page's size and an 8-bit B, G, R page. The tint says how much of the
// darkening a channel takes: a field of 0.8 gives a factor of 0.8 at tint 1 but 0.91 at tint 0.45.
void multiplyBy(cv::Mat& page, const cv::Mat& field, const cv::Vec3f& tint = {1, 1, 1}) {
    for (int y = 0; y < page.rows; ++y) {
        auto* row = page.ptr<cv::Vec3b>(y);
        const float* f = field.ptr<float>(y);
        for (int x = 0; x < page.cols; ++x)
            for (int ch = 0; ch < 3; ++ch)
                row[x][ch] = cv::saturate_cast<uchar>(row[x][ch] * (1 - (1 - f[x]) * tint[ch]));
    }
}

// A crumpled sheet smoothed out on the glass: its creases stay as narrow ridges and valleys that
// the scanner's lamp, shining along the page, lights on one side and shades on the other.
int crumpleShading(cv::Mat& page, double pxPerMm, Random& rng) {
    const cv::Size2d mm(page.cols / pxPerMm, page.rows / pxPerMm);
    PageShape shape;
    const int count = rng.integer(6, 16);
    for (int i = 0; i < count; ++i) {
        const cv::Point2d from(rng.uniform(0, mm.width), rng.uniform(0, mm.height));
        const double angle = rng.uniform(0, CV_PI), length = rng.uniform(50, 300);
        shape.creases.push_back({from, from + cv::Point2d(std::cos(angle), std::sin(angle)) * length,
                                 rng.uniform(1.5, 5.0), rng.uniform(0.15, 0.5) * (rng.chance(0.5) ? 1 : -1)});
    }
    const PageSurface surface(mm, shape);
    constexpr double stepMm = 0.4;
    const cv::Size grid(int(mm.width / stepMm) + 1, int(mm.height / stepMm) + 1);
    cv::Mat lift(grid, CV_32F);
    for (int r = 0; r < grid.height; ++r)
        for (int c = 0; c < grid.width; ++c)
            lift.at<float>(r, c) = float(surface.at(c * stepMm, r * stepMm).z);
    cv::Mat slope;
    // Dividing by 8 steps turns the Sobel sum into a true slope: its weights add up to 4 over a
    // distance of two steps. A rise of 0.04 mm per row gives 0.32, and 0.32 / 3.2 is 0.1. Only the
    // slope down the page counts, so a crease running exactly that way stays unshaded.
    cv::Sobel(lift, slope, CV_32F, 0, 1, 3, 1.0 / (8 * stepMm));
    const double strength = rng.uniform(1.5, 3.0);
    cv::Mat shade = 1 + slope * strength;
    cv::Mat full;
    cv::resize(shade, full, page.size(), 0, 0, cv::INTER_LINEAR);
    // A slope of 0.1 at strength 2 would give 1.2 and is held to 1.12; -0.1 gives 0.8.
    cv::min(full, 1.12, full);
    cv::max(full, 0.6, full);
    multiplyBy(page, full);
    return count;
}

// A coffee or tea stain: a pale brown blot with a darker rim where it dried.
void stain(cv::Mat& page, double pxPerMm, Random& rng) {
    const cv::Size small(page.cols / 4, page.rows / 4);
    cv::Mat blot = cv::Mat::zeros(small, CV_32F);
    const cv::Point centre(int(rng.uniform(0.1, 0.9) * small.width), int(rng.uniform(0.1, 0.9) * small.height));
    // cv::ellipse takes half axes, so the blot is 24 to 70 mm across; the 4 is the reduced size.
    const cv::Size axes(int(rng.uniform(12, 35) * pxPerMm / 4), int(rng.uniform(12, 35) * pxPerMm / 4));
    const double angle = rng.uniform(0, 180), depth = rng.uniform(0.08, 0.25);
    cv::ellipse(blot, centre, axes, angle, 0, 360, cv::Scalar(depth), -1, cv::LINE_AA);
    // The rim replaces the blot's value along a line about 1 mm wide: a depth of 0.25 becomes 0.55
    // there, until the blur softens it.
    cv::ellipse(blot, centre, axes, angle, 0, 360, cv::Scalar(depth * 2.2), std::max(1, int(pxPerMm / 4)), cv::LINE_AA);
    cv::GaussianBlur(blot, blot, cv::Size(0, 0), std::max(1.0, pxPerMm / 6));
    cv::Mat full;
    cv::resize(blot, full, page.size(), 0, 0, cv::INTER_LINEAR);
    multiplyBy(page, 1 - full, {1.0f, 0.75f, 0.45f}); // B, G, R: brown takes blue first
}

} // namespace

Capture makeHardScan(const cv::Mat& sheet, double pxPerMm, Random& rng, const ConditionSet& conditions) {
    Random paperRng = rng.fork(), optionsRng = rng.fork(), scanRng = rng.fork();
    // The shading writes in place, and without the clone it would mark the caller's sheet.
    cv::Mat page = sheet.clone();
    nlohmann::ordered_json extra;
    if (conditions.has("crumple"))
        extra["crumple"] = {{"creases", crumpleShading(page, pxPerMm, paperRng)}};
    if (conditions.has("stain")) {
        stain(page, pxPerMm, paperRng);
        extra["stain"] = true;
    }
    ScanOptions options;
    // Each of these is below the lowest resolution makeScan picks for itself.
    if (conditions.has("lowResolution"))
        options.dpi = optionsRng.pick(std::vector<int>{96, 100, 120});
    options.dropout = conditions.has("dropout");
    if (conditions.has("cutCorner")) {
        options.cutCorner = optionsRng.integer(0, 3);
        options.cutMm = optionsRng.uniform(10, 30);
        extra["cutCorner"] = {{"corner", options.cutCorner}, {"reachMm", round3(options.cutMm)}};
    }
    // Dropout also asks for bilevel output, so a dropout scan ends up thresholded.
    Capture out = makeScan(page, pxPerMm, scanRng, options.dropout, options);
    nlohmann::ordered_json c = {{"kind", "scan-hard"}, {"names", conditions.names}};
    // makeScan's own kind is "scan" and would overwrite the one set above.
    for (const auto& [key, value] : out.conditions.items())
        if (key != "kind")
            c[key] = value;
    for (const auto& [key, value] : extra.items())
        c[key] = value;
    out.conditions = c;
    return out;
}

} // namespace sheetsynth
