/*
 * Simulates a phone photo of a flat page. A random pose is projected to four corners, which are
 * then scaled and placed in a frame of random size. The picture is built from the back forwards:
 * background, the sheet's shadow, the warped page, and after that the bow, lighting, blur and
 * noise that a camera would add to the whole image. The corner quad links these steps, serving the
 * shadow, the warp, the bow, the lighting and the reported corners. The drawn values are recorded
 * in the conditions at the end.
 */
#include "capture.h"
#include "capture_background.h"
#include "capture_noise.h"
#include "photo_optics.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace sheetsynth {
namespace {

constexpr double kDeg = CV_PI / 180.0;

// Paper seldom lies flat: a gentle bow across one page axis. Every point moves along the other
// axis by bendPx·sin(π·t), t running 0..1 across the page, so the corners stay where they are
// and the edges between them curve. Done in strips to keep the coordinate maps small.
void bend(cv::Mat& image, const cv::Mat& pageToFrame, cv::Size page, const std::array<cv::Point2d, 4>& quad,
          double bendPx, bool acrossX) {
    // The inverse takes a frame pixel back to page pixels, which is what finds each pixel's
    // position across the page.
    const cv::Mat inv = pageToFrame.inv();
    const double* m = inv.ptr<double>();
    const cv::Point2d axis = acrossX ? quad[3] - quad[0] : quad[1] - quad[0];
    // Unit vector along the page axis in the frame; the lower bound avoids dividing by zero for a
    // collapsed quad.
    const cv::Point2d dir = axis * (1.0 / std::max(1e-9, std::hypot(axis.x, axis.y)));
    cv::Mat out(image.size(), image.type());
    const int strip = 128;
    for (int y0 = 0; y0 < image.rows; y0 += strip) {
        const int rows = std::min(strip, image.rows - y0);
        cv::Mat mapX(rows, image.cols, CV_32F), mapY(rows, image.cols, CV_32F);
        for (int r = 0; r < rows; ++r) {
            float* mx = mapX.ptr<float>(r);
            float* my = mapY.ptr<float>(r);
            const double y = y0 + r;
            for (int x = 0; x < image.cols; ++x) {
                // Perspective divide: without `w` the page position would be wrong for any tilted
                // sheet.
                const double w = m[6] * x + m[7] * y + m[8];
                const double u = (m[0] * x + m[1] * y + m[2]) / w / page.width;
                const double v = (m[3] * x + m[4] * y + m[5]) / w / page.height;
                // Clamping makes the shift zero beyond both ends of the bowed axis, since the sine
                // is 0 at 0 and at 1. Background beside the other two edges moves along with them,
                // which is how those edges curve.
                const double t = std::clamp(acrossX ? u : v, 0.0, 1.0);
                const double d = bendPx * std::sin(CV_PI * t);
                // The map says where to read from, so a positive `d` moves the picture against
                // `dir`. With `bendPx` 6 the offset is 6 in the middle of the page and about 4.2 a
                // quarter of the way in.
                mx[x] = float(x + d * dir.x);
                my[x] = float(y + d * dir.y);
            }
        }
        // A view into `out`, so the remap writes straight into the result. `image` must stay
        // untouched until the last strip, as strips read pixels beyond their own rows.
        cv::Mat rowsOut = out.rowRange(y0, y0 + rows);
        cv::remap(image, rowsOut, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    }
    image = out;
}

} // namespace

Capture makePhoto(const cv::Mat& page, double pxPerMm, Random& rng) {
    Capture out;
    auto& c = out.conditions;
    c["kind"] = "photo";

    // Where the sheet lies and how the phone looks at it.
    double rotation;
    // 55 % of sheets lie nearly upright, 15 % near a quarter turn and 30 % at any angle.
    const double pose = rng.unit();
    if (pose < 0.55)
        rotation = rng.normal(0, 6);
    else if (pose < 0.7)
        rotation = (rng.chance(0.5) ? 90 : -90) + rng.normal(0, 6);
    else
        rotation = rng.uniform(-180, 180);
    // The square root favours strong tilts: half of them exceed about 24.7 degrees, and none
    // passes 35.
    const double tilt = 35.0 * std::sqrt(rng.unit());
    const double axis = rng.uniform(0, 180);
    const double distance = rng.uniform(1.1, 2.2) * std::max(page.cols, page.rows);
    auto quad = projectPage(page.cols, page.rows, rotation * kDeg, tilt * kDeg, axis * kDeg, distance);

    const double megapixels = rng.uniform(2.0, 12.0);
    // Below 90 when the sheet is within 45 degrees of upright or upside down: a rotation of 10
    // gives 55 and 180 gives 45, but 90 gives 135. The frame usually follows the sheet's
    // direction, with a 10 % chance of the other one.
    const double turned = std::fmod(std::abs(rotation) + 45, 180);
    const bool portrait = (turned < 90) ? rng.chance(0.9) : rng.chance(0.1);
    // Solves for a 4:3 frame: 12 megapixels give 4000 by 3000.
    const double longSide = std::sqrt(megapixels * 1e6 * 4 / 3), shortSide = longSide * 3 / 4;
    const cv::Size frame =
        portrait ? cv::Size(int(shortSide), int(longSide)) : cv::Size(int(longSide), int(shortSide));

    // Starts empty and takes over the first corner's rectangle. The tiny sizes below matter
    // because a union with an empty rectangle ignores it, so bare points would not count.
    cv::Rect2d box(quad[0], cv::Size2d(0, 0));
    for (const auto& p : quad)
        box |= cv::Rect2d(p, cv::Size2d(1e-9, 1e-9));
    const bool touches = rng.chance(0.1);
    // A sheet that touches the frame may cross it by up to 1 %: never far enough to cut the marks.
    const double fill = touches ? rng.uniform(0.985, 1.01) : rng.uniform(0.6, 0.94);
    // The tighter direction decides: a 1000x1600 box in a 3000x4000 frame allows 2.5, and a fill
    // of 0.8 makes that 2.
    const double scale = fill * std::min(frame.width / box.width, frame.height / box.height);
    const double freeX = frame.width - box.width * scale, freeY = frame.height - box.height * scale;
    // When the sheet is larger than the frame the free space is negative and half of it goes to
    // each side: 40 pixels too many means 20 cut at either edge.
    const double offX = freeX > 0 ? rng.uniform(0, freeX) : freeX / 2,
                 offY = freeY > 0 ? rng.uniform(0, freeY) : freeY / 2;
    for (auto& p : quad)
        p = {(p.x - box.x) * scale + offX, (p.y - box.y) * scale + offY};
    // Can be stored before the bow is applied, because the bow leaves the corners in place.
    out.corners = quad;

    std::string backgroundKind;
    cv::Mat image = makeBackground(frame, rng, &backgroundKind);
    {
        // The sheet's own soft shadow on the surface below it.
        const cv::Size small(frame.width / 8, frame.height / 8);
        cv::Mat mask = cv::Mat::zeros(small, CV_32F);
        const cv::Point2d drop(rng.uniform(-0.01, 0.01) * small.width, rng.uniform(0, 0.015) * small.height);
        std::vector<cv::Point> poly;
        for (const auto& p : quad)
            poly.emplace_back(p * (1.0 / 8) + drop);
        cv::fillConvexPoly(mask, poly, cv::Scalar(1.0));
        cv::GaussianBlur(mask, mask, cv::Size(0, 0), std::max(1.0, small.width * 0.01));
        cv::Mat full;
        cv::resize(mask, full, frame);
        // Brightness falls to 0.65 where the mask is full. This has to precede the warp, so that
        // the page covers the shadow and only its rim shows.
        applyLight(image, 1 - full * 0.35, {1, 1, 1});
    }

    // Area-average the page down first when the camera sees it much smaller, or the warp aliases.
    const double area = std::abs(cv::contourArea(std::vector<cv::Point2f>(quad.begin(), quad.end())));
    // Average frame pixels per page pixel along one direction.
    const double linear = std::sqrt(area / (double(page.cols) * page.rows));
    cv::Mat source = page;
    double pre = 1.0;
    if (linear < 0.8) {
        // Leaves the warp a reduction of about 0.8. At `linear` 0.4 the page is first halved; near
        // the 0.8 threshold `pre` approaches 1, so there is no jump in sharpness.
        pre = linear * 1.25;
        cv::resize(page, source, cv::Size(), pre, pre, cv::INTER_AREA);
    }
    // Taken from the reduced source, so the homography already includes `pre`.
    const std::array<cv::Point2f, 4> from = {cv::Point2f(0, 0), cv::Point2f(float(source.cols), 0),
                                             cv::Point2f(float(source.cols), float(source.rows)),
                                             cv::Point2f(0, float(source.rows))};
    std::array<cv::Point2f, 4> to;
    for (int i = 0; i < 4; ++i)
        to[i] = cv::Point2f(float(quad[i].x), float(quad[i].y));
    const cv::Mat h = cv::getPerspectiveTransform(from.data(), to.data());
    // The transparent border leaves pixels outside the sheet as they were, keeping background and
    // shadow.
    cv::warpPerspective(source, image, h, frame, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    double bendMm = 0;
    if (rng.chance(0.4)) {
        bendMm = rng.uniform(-0.6, 0.6);
        // Page area in pixels over the A4 area in square millimetres: 6,237,000 pixels give 10 per
        // millimetre, so a bow of 0.6 mm becomes 6 pixels.
        const double framePxPerMm = std::sqrt(area / (210.0 * 297.0));
        // `h` and `source.size()` belong together: passing the full page's size after a reduction
        // would put the bow in the wrong place.
        bend(image, h, source.size(), quad, bendMm * framePxPerMm, rng.chance(0.5));
    }

    const cv::Vec3f cast(float(rng.uniform(0.88, 1.02)), float(rng.uniform(0.95, 1.02)),
                         float(rng.uniform(0.95, 1.06)));
    applyLight(image, lightField(frame, quad, rng, c), cast);

    // Scaled by frame width so that blur looks alike at different resolutions: a draw of 1.6 gives
    // 0.8 pixels at a width of 1500.
    const double sigma = rng.uniform(0.0, 1.6) * frame.width / 3000.0;
    if (sigma > 0.2)
        cv::GaussianBlur(image, image, cv::Size(0, 0), sigma);
    int motion = 0;
    if (rng.chance(0.15)) {
        motion = rng.integer(3, 9);
        cv::filter2D(image, image, -1, motionKernel(motion, rng.uniform(0, CV_PI)));
    }
    const double noise = rng.uniform(2.0, 7.0);
    // Added after both blurs, which would otherwise smooth the grain away.
    addGaussianNoise(image, noise, rng);
    out.jpegQuality = rng.integer(50, 95);
    out.image = image;

    c["width"] = frame.width;
    c["height"] = frame.height;
    c["megapixels"] = round3(frame.area() / 1e6);
    c["rotationDeg"] = round3(rotation);
    c["tiltDeg"] = round3(tilt);
    c["tiltAxisDeg"] = round3(axis);
    c["cameraDistance"] = round3(distance / std::max(page.cols, page.rows));
    c["fill"] = round3(fill);
    c["touchesEdge"] = touches;
    c["background"] = backgroundKind;
    c["bendMm"] = round3(bendMm);
    // The cast is held in BGR order and written out as red, green, blue.
    c["colourCast"] = {round3(cast[2]), round3(cast[1]), round3(cast[0])};
    c["blurSigmaPx"] = round3(sigma);
    c["motionBlurPx"] = motion;
    c["noiseSigma"] = round3(noise);
    c["jpegQuality"] = out.jpegQuality;
    (void)pxPerMm;
    return out;
}

} // namespace sheetsynth
