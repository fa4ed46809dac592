/*
 * Imitates a flatbed scan of a drawn page and names the kinds of capture. makeScan scales the page
 * to the scanner's resolution, turns and shifts it on a canvas of lid grey, and passes the corners
 * through the same matrix so that they match the pixels. After that come a torn corner, the
 * reduction to one channel, then gain, blur and noise; the threshold for bilevel output is last
 * but for the speckles. One random stream feeds these steps in sequence, so adding or moving a
 * draw changes what follows it.
 */
#include "capture.h"
#include "capture_noise.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace sheetsynth {
namespace {

// A corner torn off: the paper ends along a ragged line `reachPx` from the corner on both edges,
// and the scanner lid shows through.
void tearCorner(cv::Mat& image, const std::array<cv::Point2d, 4>& corners, int corner, double reachPx, int lid,
                Random& rng) {
    const cv::Point2d at = corners[corner];
    // The corners run around the page, so the neighbours in the array are the two ends of the
    // edges that meet here.
    const cv::Point2d next = corners[(corner + 1) % 4], previous = corners[(corner + 3) % 4];
    auto towards = [&](cv::Point2d to) {
        const cv::Point2d d = to - at;
        return at + d * (reachPx / std::max(1e-9, std::hypot(d.x, d.y)));
    };
    const cv::Point2d a = towards(next), b = towards(previous);
    // With the corner at (0, 0) and a reach of 100, a is (100, 0) and b is (0, 100), so the
    // polygon starts at (-25, -25) and meets the edges at 102. Going past the paper keeps a thin
    // rim of it from being left around the tear.
    const cv::Point2d outward = at - (a + b) * 0.5;
    std::vector<cv::Point> poly = {cv::Point(at + outward * 0.5), cv::Point(a + (a - at) * 0.02)};
    // Unit vector at right angles to the cut. The eleven points between a and b are pushed along
    // it by up to 4% of the reach either way, which makes the line ragged.
    const cv::Point2d across = cv::Point2d(-(b - a).y, (b - a).x) * (1.0 / std::max(1.0, std::hypot((b - a).x, (b - a).y)));
    for (int i = 1; i < 12; ++i)
        poly.emplace_back(a + (b - a) * (i / 12.0) + across * (rng.uniform(-0.04, 0.04) * reachPx));
    poly.emplace_back(b + (b - at) * 0.02);
    cv::fillPoly(image, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar::all(lid), cv::LINE_AA);
}

} // namespace

// The hard kinds' names equal the "kind" that makeHardPhoto and makeHardScan record, so they have
// to change together. A value outside the enum falls through to "scan".
const char* captureKindName(CaptureKind kind) {
    switch (kind) {
    case CaptureKind::scan:
        return "scan";
    case CaptureKind::photo:
        return "photo";
    case CaptureKind::photoHard:
        return "photo-hard";
    case CaptureKind::scanHard:
        return "scan-hard";
    }
    return "scan";
}

Capture makeScan(const cv::Mat& page, double pxPerMm, Random& rng, bool bilevel, const ScanOptions& options) {
    Capture out;
    const std::vector<int> dpis = {150, 200, 240, 300};
    // Drawn even when the caller sets the resolution, so that the later draws stay the same.
    const int drawnDpi = rng.pick(dpis);
    const int dpi = options.dpi > 0 ? options.dpi : drawnDpi;
    const double k = dpi / 25.4; // output pixels per mm
    const double pageW = page.cols / pxPerMm, pageH = page.rows / pxPerMm;
    const double margin = rng.uniform(1.0, 5.0); // mm of scanner lid around the page
    const double skew = std::clamp(rng.normal(0, 0.6), -1.5, 1.5);
    // The shift can exceed the margin: 1.5 mm against a margin of 1 puts half a millimetre of the
    // page off the canvas, and a corner may then lie outside the image.
    const double shiftX = rng.uniform(-1.5, 1.5), shiftY = rng.uniform(-1.5, 1.5);
    const bool darkLid = rng.chance(0.15);
    // This grey also fills the torn corner, so that it looks like the border.
    const int lid = darkLid ? rng.integer(20, 50) : rng.integer(228, 250);

    // Downscale with area averaging first (what the CCD does), then the small rotation.
    cv::Mat scaled;
    const double s = k / pxPerMm;
    cv::resize(page, scaled, cv::Size(), s, s, s < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    // A page 210 mm wide with a 3 mm margin at 200 dpi gives 216 * 7.874, or 1701 pixels.
    const cv::Size canvas(int(std::lround((pageW + 2 * margin) * k)),
                          int(std::lround((pageH + 2 * margin) * k)));
    cv::Mat rot = cv::getRotationMatrix2D(cv::Point2f(scaled.cols / 2.0f, scaled.rows / 2.0f), skew, 1.0);
    // The matrix turns the page about its own centre; this moves that centre to the middle of the
    // canvas and adds the shift.
    rot.at<double>(0, 2) += canvas.width / 2.0 - scaled.cols / 2.0 + shiftX * k;
    rot.at<double>(1, 2) += canvas.height / 2.0 - scaled.rows / 2.0 + shiftY * k;
    cv::Mat image;
    cv::warpAffine(scaled, image, rot, canvas, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(lid));
    const std::array<cv::Point2d, 4> src = {cv::Point2d(0, 0), cv::Point2d(scaled.cols, 0),
                                            cv::Point2d(scaled.cols, scaled.rows),
                                            cv::Point2d(0, scaled.rows)};
    for (int i = 0; i < 4; ++i)
        out.corners[i] = {
            rot.at<double>(0, 0) * src[i].x + rot.at<double>(0, 1) * src[i].y + rot.at<double>(0, 2),
            rot.at<double>(1, 0) * src[i].x + rot.at<double>(1, 1) * src[i].y + rot.at<double>(1, 2)};

    // Drawn for bilevel scans too, which keeps the stream in step. Otherwise 69% are grey JPEG,
    // 19% grey PNG and 12% colour JPEG.
    const double u = rng.unit();
    const std::string mode = bilevel    ? "bilevel-png"
                             : u < 0.69 ? "grey-jpeg"
                             : u < 0.88 ? "grey-png"
                                        : "colour-jpeg";
    // Torn while the image still has three channels and before gain, blur and noise, so the tear
    // gets the same treatment as the rest.
    if (options.cutCorner >= 0)
        tearCorner(image, out.corners, options.cutCorner, options.cutMm * k, lid, rng);
    if (options.dropout)
        cv::extractChannel(image, image, 2); // under red light red ink is as bright as the paper
    else if (mode != "colour-jpeg")
        cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);

    const double gain = rng.uniform(0.95, 1.04), offset = rng.uniform(-6, 8);
    // convertTo clips to 0..255: 250 * 1.04 + 8 is 268 and becomes 255.
    image.convertTo(image, -1, gain, offset);
    const double blur = rng.uniform(0.3, 0.8);
    cv::GaussianBlur(image, image, cv::Size(0, 0), blur);
    const double noise = rng.uniform(1.5, 5.0);
    addGaussianNoise(image, noise, rng);

    out.conditions["kind"] = "scan";
    out.conditions["dpi"] = dpi;
    out.conditions["mode"] = mode;
    out.conditions["skewDeg"] = std::round(skew * 1000) / 1000;
    out.conditions["marginMm"] = std::round(margin * 100) / 100;
    out.conditions["lid"] = darkLid ? "dark" : "light";
    out.conditions["gain"] = std::round(gain * 1000) / 1000;
    out.conditions["blurSigmaPx"] = std::round(blur * 100) / 100;
    out.conditions["noiseSigma"] = std::round(noise * 100) / 100;
    if (mode == "bilevel-png") {
        // Operators set the threshold so that the marks stay solid; anything lighter is lost.
        const int threshold = rng.integer(160, 195);
        // Strictly greater turns white: at a threshold of 180, a grey of 181 is paper and 180 is
        // ink. Coming after the noise, it leaves the edges of the marks rough.
        cv::threshold(image, image, threshold, 255, cv::THRESH_BINARY);
        addSpeckles(image, rng.uniform(0.0, 0.0004), rng);
        out.bilevel = true;
        out.conditions["threshold"] = threshold;
    }
    if (mode == "grey-jpeg" || mode == "colour-jpeg") {
        out.jpegQuality = rng.integer(70, 95);
        out.conditions["jpegQuality"] = out.jpegQuality;
    }
    out.image = image;
    return out;
}

} // namespace sheetsynth
