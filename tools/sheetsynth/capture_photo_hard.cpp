/*
 * Turns a drawn page into a synthetic phone photo that is hard to read, and records the settings
 * it drew. makeHardPhoto draws a pose and a paper shape, builds a mesh from them and fits it into
 * a frame; the corners and the page's scale in pixels follow from that, and the painting needs
 * both. Painting runs from the bottom up: background, desk clutter, other sheets, shadow, page.
 * Light, blur and noise then go over the finished picture, in that order.
 */
#include "capture.h"
#include "capture_background.h"
#include "capture_noise.h"
#include "page_mesh.h"
#include "photo_clutter.h"
#include "photo_optics.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace sheetsynth {
namespace {

constexpr double kDeg = CV_PI / 180.0;
// Grid step for the photographed page; the sheets beneath it are given no bend or creases and use
// 6 mm.
constexpr double kMeshStepMm = 1.5;

// Lengths are millimetres on the page. With neither condition the shape keeps its defaults and
// nothing is drawn from the stream or recorded.
PageShape pageShape(const ConditionSet& conditions, cv::Size2d pageMm, Random& rng, nlohmann::ordered_json& c) {
    PageShape shape;
    if (conditions.has("bend")) {
        // Lifted from a pile: mostly the middle rises; sometimes the edges do, or one edge curls.
        shape.bowMm = rng.uniform(2.0, 16.0) * (rng.chance(0.7) ? 1 : -1);
        shape.bowAlongX = rng.chance(0.5);
        shape.curl = rng.chance(0.35);
        // Drawn even without a curl, so that the creases below get the same numbers either way.
        shape.curlAtFar = rng.chance(0.5);
        if (shape.curl)
            shape.bowMm = std::abs(shape.bowMm);
        c["bend"] = {{"bowMm", round3(shape.bowMm)},
                     {"along", shape.bowAlongX ? "x" : "y"},
                     {"shape", shape.curl ? (shape.curlAtFar ? "curlFarEdge" : "curlNearEdge") : "bow"}};
    }
    if (conditions.has("crumple")) {
        const int count = rng.integer(8, 18);
        for (int i = 0; i < count; ++i) {
            // Only the start is sure to lie on the sheet: from (200, 280) mm at 45 degrees a
            // length of 100 ends near (271, 351), beyond an A4 page.
            const cv::Point2d from(rng.uniform(0, pageMm.width), rng.uniform(0, pageMm.height));
            const double angle = rng.uniform(0, CV_PI), length = rng.uniform(60, 250);
            shape.creases.push_back({from, from + cv::Point2d(std::cos(angle), std::sin(angle)) * length,
                                     rng.uniform(8, 25), rng.uniform(0.8, 2.5) * (rng.chance(0.5) ? 1 : -1)});
        }
        c["crumple"] = {{"creases", count}};
    }
    return shape;
}

// A shift that takes corner `corner` of the placed page `margin` pixels out of the frame and
// as few of the others as it can: straight out across the nearer frame edge, or along the
// page's diagonal, whichever leaves more of the page in the picture.
cv::Point2d pushCornerOut(const PageMesh& mesh, int corner, cv::Size frame, double margin) {
    const auto q = mesh.corners();
    // A turned page can have its first corner on any side, so the side is read from where the
    // corner lies relative to the centre, not from its index.
    const cv::Point2d centre = (q[0] + q[1] + q[2] + q[3]) * 0.25, at = q[corner];
    // In a frame 4000 wide with a margin of 100, a left corner at x = 300 moves by -400 to -100,
    // and a right corner at 3700 moves by 400 to 4100.
    const cv::Point2d outX(at.x < centre.x ? -margin - at.x : frame.width + margin - at.x, 0);
    const cv::Point2d outY(0, at.y < centre.y ? -margin - at.y : frame.height + margin - at.y);
    cv::Point2d dir = at - centre;
    dir *= 1.0 / std::max(1e-9, std::hypot(dir.x, dir.y));
    // The shorter of the two distances along the diagonal that bring the corner `margin` past an
    // edge. A direction almost parallel to an edge is left out, as the division would blow up. A
    // corner already far enough out gives a negative t, which becomes no shift.
    double t = 1e18;
    if (std::abs(dir.x) > 1e-6)
        t = std::min(t, outX.x / dir.x);
    if (std::abs(dir.y) > 1e-6)
        t = std::min(t, outY.y / dir.y);
    const cv::Point2d diagonal = dir * std::max(0.0, t);
    auto outside = [&](cv::Point2d shift) {
        int n = 0;
        for (const auto& p : q) {
            const cv::Point2d m = p + shift;
            n += (m.x < 0 || m.y < 0 || m.x >= frame.width || m.y >= frame.height) ? 1 : 0;
        }
        return n;
    };
    // Ties keep the diagonal: a straight shift has to leave strictly fewer corners outside to
    // replace it.
    cv::Point2d best = diagonal;
    for (const auto& shift : {outX, outY})
        if (outside(shift) < outside(best))
            best = shift;
    return best;
}

// The texture of paper: fibres and uneven pulp, a few grey levels either way.
void paperTexture(cv::Mat& page, Random& rng) {
    cv::RNG cvRng(rng.next());
    cv::Mat coarse(std::max(2, page.rows / 6), std::max(2, page.cols / 6), CV_32F);
    // Factors around 1: on a grey of 250 one standard deviation is 5 levels, before the resize
    // smooths it. One factor serves the three channels, so brightness varies and hue does not.
    cvRng.fill(coarse, cv::RNG::NORMAL, 1.0, 0.02);
    cv::Mat field;
    cv::resize(coarse, field, page.size(), 0, 0, cv::INTER_LINEAR);
    for (int y = 0; y < page.rows; ++y) {
        auto* row = page.ptr<cv::Vec3b>(y);
        const float* f = field.ptr<float>(y);
        for (int x = 0; x < page.cols; ++x)
            for (int ch = 0; ch < 3; ++ch)
                row[x][ch] = cv::saturate_cast<uchar>(row[x][ch] * f[x]);
    }
}

// The page's soft shadow on whatever lies below it; a lifted page throws it further.
void castShadow(cv::Mat& image, const PageMesh& mesh, double liftPx, Random& rng) {
    // Worked at an eighth of the size, where a wide blur is cheap, and the divisors below allow
    // for that: a lift of 80 pixels moves the shadow 5 by 10 here, so 40 right and 80 down in the
    // picture, besides the random lean. Cast it before drawing the page, which has to cover the
    // part beneath it.
    const cv::Size small(image.cols / 8, image.rows / 8);
    cv::Mat mask = cv::Mat::zeros(small, CV_32F);
    const cv::Point2d drop(rng.uniform(-0.01, 0.01) * small.width + liftPx / 16,
                           rng.uniform(0, 0.015) * small.height + liftPx / 8);
    std::vector<cv::Point> poly;
    for (const auto& p : mesh.outline())
        poly.emplace_back(cv::Point2d(p) * (1.0 / 8) + drop);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(1.0));
    cv::GaussianBlur(mask, mask, cv::Size(0, 0), std::max(1.0, small.width * 0.01 + liftPx / 24));
    cv::Mat full;
    cv::resize(mask, full, image.size());
    applyLight(image, 1 - full * 0.35, {1, 1, 1});
}

// The weights sum to 1, so the blur keeps the brightness. The side is odd to give the disc a
// centre pixel: a radius of 1.5 makes a 5 by 5 kernel holding a disc of radius 2.
cv::Mat discKernel(double radius) {
    const int r = int(std::ceil(radius));
    cv::Mat k = cv::Mat::zeros(2 * r + 1, 2 * r + 1, CV_32F);
    cv::circle(k, cv::Point(r, r), std::max(1, int(std::lround(radius))), cv::Scalar(1.0), -1, cv::LINE_AA);
    return k / cv::sum(k)[0];
}

} // namespace

// The forks below are taken in the order they are declared. A new stage belongs at the end of that
// list; put earlier, it would give the later stages other streams for the same seed.
Capture makeHardPhoto(const cv::Mat& page, double pxPerMm, Random& rng, const ConditionSet& conditions,
                      const cv::Mat& otherSheet) {
    // One stream per stage: a sheet with one condition more differs from the same sheet without
    // it only in what that condition does.
    Random poseRng = rng.fork(), surfaceRng = rng.fork(), frameRng = rng.fork(), backgroundRng = rng.fork(),
           clutterRng = rng.fork(), lightRng = rng.fork(), blurRng = rng.fork(), noiseRng = rng.fork(), textureRng = rng.fork();
    Capture out;
    auto& c = out.conditions;
    c["kind"] = "photo-hard";
    c["names"] = conditions.names;
    const cv::Size2d pageMm(page.cols / pxPerMm, page.rows / pxPerMm);

    double rotation;
    // 55% of the pages lie roughly upright, 15% about a quarter turn to either side, and the rest
    // at any angle.
    const double pose = poseRng.unit();
    if (pose < 0.55)
        rotation = poseRng.normal(0, 6);
    else if (pose < 0.7)
        rotation = (poseRng.chance(0.5) ? 90 : -90) + poseRng.normal(0, 6);
    else
        rotation = poseRng.uniform(-180, 180);
    // The square root favours larger tilts, as if points were spread evenly over a disc: a draw of
    // 0.25 gives 10 degrees, not 5. The ordinary range ends at 20, clear of the strong one.
    const double tilt = conditions.has("strongTilt") ? poseRng.uniform(25, 35) : 20.0 * std::sqrt(poseRng.unit());
    const double axis = poseRng.uniform(0, 180);
    // In millimetres, from the longer side: 327 to 653 for an A4 page.
    const double distance = poseRng.uniform(1.1, 2.2) * std::max(pageMm.width, pageMm.height);
    const PhotoCamera camera{rotation * kDeg, tilt * kDeg, axis * kDeg, distance};
    // Room light comes from a window or a ceiling lamp to one side, never from the phone itself:
    // it is what lights one side of a bow or a crease and shades the other.
    const double lightFrom = lightRng.uniform(0, 2 * CV_PI), lightSlant = lightRng.uniform(0.5, 1.3);
    const cv::Vec3d light(std::cos(lightFrom) * lightSlant, std::sin(lightFrom) * lightSlant, -1);

    const PageShape shape = pageShape(conditions, pageMm, surfaceRng, c);
    PageMesh mesh = meshPage(PageSurface(pageMm, shape), kMeshStepMm, camera, {}, light);

    const double megapixels = conditions.has("lowResolution") ? frameRng.uniform(1.0, 2.0) : frameRng.uniform(3.0, 12.0);
    // Below 90 means the page stands nearer to upright or upside down than to sideways. A rotation
    // of 10 gives 55 and -170 gives 35, both mostly portrait; 95 gives 140, mostly landscape.
    const double turned = std::fmod(std::abs(rotation) + 45, 180);
    const bool portrait = (turned < 90) ? frameRng.chance(0.9) : frameRng.chance(0.1);
    // Sides in the ratio 4 to 3: 12 megapixels make 4000 by 3000.
    const double longSide = std::sqrt(megapixels * 1e6 * 4 / 3), shortSide = longSide * 3 / 4;
    const cv::Size frame =
        portrait ? cv::Size(int(shortSide), int(longSide)) : cv::Size(int(longSide), int(shortSide));
    // The tiny size matters: OpenCV treats a rectangle without area as empty and would leave the
    // point out of the union.
    cv::Rect2d box(mesh.image[0], cv::Size2d(0, 0));
    for (const auto& p : mesh.image)
        box |= cv::Rect2d(p, cv::Size2d(1e-9, 1e-9));
    const bool cornerOut = conditions.has("cornerOut");
    const double fill = cornerOut ? frameRng.uniform(0.75, 0.92) : frameRng.uniform(0.6, 0.94);
    // The tighter direction decides. A box of 2 by 3 units in a 3000 by 4000 frame with fill 0.75
    // gets scale 1000, which leaves 1000 pixels free both ways.
    const double scale = fill * std::min(frame.width / box.width, frame.height / box.height);
    const double freeX = frame.width - box.width * scale, freeY = frame.height - box.height * scale;
    cv::Point2d offset(freeX > 0 ? frameRng.uniform(0, freeX) : freeX / 2,
                       freeY > 0 ? frameRng.uniform(0, freeY) : freeY / 2);
    offset -= cv::Point2d(box.x, box.y) * scale;
    mesh.place(scale, offset);
    if (cornerOut) {
        const int corner = frameRng.integer(0, 3);
        const double margin = frameRng.uniform(0.02, 0.07) * std::min(frame.width, frame.height);
        const cv::Point2d shift = pushCornerOut(mesh, corner, frame, margin);
        mesh.place(1.0, shift);
        // The sheets underneath are placed with this same offset, so they have to move along with
        // the page.
        offset += shift;
        const char* names[4] = {"topLeft", "topRight", "bottomRight", "bottomLeft"};
        c["cornerOut"] = {{"corner", names[corner]}, {"outsidePx", round3(margin)}};
    }
    out.corners = mesh.corners();
    const double area = std::abs(cv::contourArea(std::vector<cv::Point2f>(out.corners.begin(), out.corners.end())));
    // A mean scale, since tilt enlarges the nearer part: 62370 square mm seen as 6237000 pixels
    // gives 10 pixels per mm.
    const double framePxPerMm = std::sqrt(area / (pageMm.width * pageMm.height));
    cv::Rect2d pageBox(out.corners[0], cv::Size2d(0, 0));
    for (const auto& p : out.corners)
        pageBox |= cv::Rect2d(p, cv::Size2d(1e-9, 1e-9));

    std::string backgroundKind;
    cv::Mat image = makeBackground(frame, backgroundRng, &backgroundKind);
    // Area-average the page down first when the camera sees it much smaller, or the warp aliases.
    const double linear = framePxPerMm / pxPerMm;
    // Keeps a quarter more detail than the frame shows: a page drawn at 20 pixels per mm and seen
    // at 10 is reduced to 12.5. From 0.8 upwards it stays at full size.
    const double pre = linear < 0.8 ? linear * 1.25 : 1.0;
    // paperTexture writes in place and a cv::Mat copy shares its pixels, hence the clone at full
    // size.
    auto shrink = [&](const cv::Mat& sheet, Random& texture) {
        cv::Mat s = sheet;
        if (pre < 1.0)
            cv::resize(sheet, s, cv::Size(), pre, pre, cv::INTER_AREA);
        else
            s = sheet.clone();
        paperTexture(s, texture);
        return s;
    };
    if (conditions.has("busyDesk"))
        c["busyDesk"] = drawDeskObjects(image, pageBox, framePxPerMm, clutterRng);
    if (conditions.has("ruledPapers"))
        c["ruledPapers"] = drawRuledPapers(image, pageBox, framePxPerMm, clutterRng);
    if (conditions.has("sheetsUnder")) {
        // Other pupils' sheets from the same pile, partly under this one (this sheet again when the
        // caller has no other).
        const int count = clutterRng.integer(1, 2);
        // Drawn with this page's size and pixels per mm, so the other sheet has to match it in
        // both.
        const cv::Mat other = shrink(otherSheet.empty() ? page : otherSheet, clutterRng);
        for (int i = 0; i < count; ++i) {
            PagePlacement placement;
            placement.turn = clutterRng.uniform(-25, 25) * kDeg;
            placement.shiftMm = {clutterRng.uniform(0.2, 0.6) * pageMm.width * (clutterRng.chance(0.5) ? 1 : -1),
                                 clutterRng.uniform(0.1, 0.5) * pageMm.height * (clutterRng.chance(0.5) ? 1 : -1)};
            placement.depthMm = 0.3 * (i + 1);
            PageMesh under = meshPage(PageSurface(pageMm, {}), 6.0, camera, placement, light);
            under.place(scale, offset);
            castShadow(image, under, 0, clutterRng);
            drawMeshedPage(image, other, pxPerMm * pre, under);
        }
        c["sheetsUnder"] = {{"sheets", count}};
    }
    castShadow(image, mesh, std::abs(shape.bowMm) * framePxPerMm, backgroundRng);
    drawMeshedPage(image, shrink(page, textureRng), pxPerMm * pre, mesh);

    const cv::Vec3f cast(float(lightRng.uniform(0.88, 1.02)), float(lightRng.uniform(0.95, 1.02)),
                         float(lightRng.uniform(0.95, 1.06)));
    applyLight(image, lightField(frame, out.corners, lightRng, c), cast);

    // Scaled to the frame's width; a result of 0.2 or less is not applied but is still recorded.
    const double sigma = blurRng.uniform(0.0, 1.2) * frame.width / 3000.0;
    if (sigma > 0.2)
        cv::GaussianBlur(image, image, cv::Size(0, 0), sigma);
    // Blur lengths are given for a 12-megapixel photo (4000 pixels along its long side).
    const double perPixelAt12Mp = std::max(frame.width, frame.height) / 4000.0;
    double defocus = 0;
    if (conditions.has("defocus")) {
        // At 1 megapixel the scale is about 0.29, so even a draw of 5 falls to 1.44 and the floor
        // of 1.5 takes over.
        defocus = std::max(1.5, blurRng.uniform(2.0, 5.0) * perPixelAt12Mp);
        cv::filter2D(image, image, -1, discKernel(defocus));
    }
    int motion = 0;
    double motionAngle = 0;
    if (conditions.has("motionBlur")) {
        motion = std::max(3, int(std::lround(blurRng.uniform(4.0, 12.0) * perPixelAt12Mp)));
        motionAngle = blurRng.uniform(0, CV_PI);
        cv::filter2D(image, image, -1, motionKernel(motion, motionAngle));
    }
    // Noise follows the blurs, which would otherwise smooth it away.
    const double noise = noiseRng.uniform(2.0, 7.0);
    addGaussianNoise(image, noise, noiseRng);
    out.jpegQuality = noiseRng.integer(conditions.has("lowResolution") ? 45 : 55, 92);
    out.image = image;
    // The mesh is moved from here, so nothing below may read it.
    out.mesh = std::move(mesh);

    // The JSON keeps insertion order, so what the stages above recorded comes before these.
    // Defocus and motion blur are written as 0 when they were not applied.
    c["width"] = frame.width;
    c["height"] = frame.height;
    c["megapixels"] = round3(frame.area() / 1e6);
    c["rotationDeg"] = round3(rotation);
    c["tiltDeg"] = round3(tilt);
    c["tiltAxisDeg"] = round3(axis);
    c["cameraDistance"] = round3(distance / std::max(pageMm.width, pageMm.height));
    c["fill"] = round3(fill);
    c["background"] = backgroundKind;
    // The cast is held as B, G, R and recorded as R, G, B.
    c["colourCast"] = {round3(cast[2]), round3(cast[1]), round3(cast[0])};
    c["blurSigmaPx"] = round3(sigma);
    c["defocusRadiusPx"] = round3(defocus);
    c["motionBlurPx"] = motion;
    c["motionBlurAngleDeg"] = round3(motionAngle / kDeg);
    c["noiseSigma"] = round3(noise);
    c["jpegQuality"] = out.jpegQuality;
    return out;
}

} // namespace sheetsynth
