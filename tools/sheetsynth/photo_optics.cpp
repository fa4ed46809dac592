/*
 * Models the camera side of a generated photo: where a page's corners land, how bright the frame
 * is from place to place, and how a straight camera shake smears it. The corners that projectPage
 * computes are unscaled, whereas lightField expects a quad already in frame pixels. Its field then
 * goes to applyLight, which reads the field and the image in step, pixel for pixel. No state is
 * kept between calls; chance enters only through the Random passed to lightField.
 */
#include "photo_optics.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace sheetsynth {

// Used for the truth record only; drawing keeps the full value. 0.12345 becomes 123.45, then 123,
// then 0.123.
double round3(double v) {
    return std::round(v * 1000) / 1000;
}

std::array<cv::Point2d, 4> projectPage(double w, double h, double rotation, double tilt, double axis,
                                       double distance) {
    // Clockwise on screen from the top left, since y grows downwards. The result keeps this order.
    const std::array<cv::Point2d, 4> flat = {cv::Point2d(-w / 2, -h / 2), cv::Point2d(w / 2, -h / 2),
                                             cv::Point2d(w / 2, h / 2), cv::Point2d(-w / 2, h / 2)};
    const double ax = std::cos(axis), ay = std::sin(axis), c = std::cos(tilt), s = std::sin(tilt);
    std::array<cv::Point2d, 4> out;
    for (int i = 0; i < 4; ++i) {
        const double x = flat[i].x * std::cos(rotation) - flat[i].y * std::sin(rotation);
        const double y = flat[i].x * std::sin(rotation) + flat[i].y * std::cos(rotation);
        // Rodrigues' rotation about the in-plane unit axis (ax, ay, 0).
        const double along = x * ax + y * ay;
        const double px = x * c + ax * along * (1 - c);
        const double py = y * c + ay * along * (1 - c);
        // Depth gained by the tilt; positive is farther away. With distance 1000 and pz 250 the
        // corner shrinks to 0.8 of its offset. Distance must exceed half the page diagonal, or the
        // divisor could reach zero at a steep tilt.
        const double pz = (ax * y - ay * x) * s;
        out[i] = {px * distance / (distance + pz), py * distance / (distance + pz)};
    }
    return out;
}

cv::Mat lightField(cv::Size size, const std::array<cv::Point2d, 4>& quad, Random& rng,
                   nlohmann::ordered_json& c) {
    // Computed coarse and scaled up: light varies slowly across a sheet.
    const cv::Size small(std::max(4, size.width / 16), std::max(4, size.height / 16));
    cv::Mat field(small, CV_32F);
    const double gx = rng.uniform(-0.25, 0.25), gy = rng.uniform(-0.25, 0.25);
    const double vignette = rng.uniform(0.0, 0.25), level = rng.uniform(0.85, 1.08);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            // u and v run from -0.5 to just under 0.5. In a corner u * u + v * v is 0.5, so a
            // vignette of 0.25 dims it to 0.75 of the level.
            const double u = double(x) / small.width - 0.5, v = double(y) / small.height - 0.5;
            field.at<float>(y, x) =
                float(level * (1 + gx * u + gy * v) * (1 - vignette * (u * u + v * v) * 2));
        }
    c["light"] = {{"level", round3(level)},
                  {"gradientX", round3(gx)},
                  {"gradientY", round3(gy)},
                  {"vignette", round3(vignette)}};
    if (rng.chance(0.35)) {
        // The photographer's hand or phone: a soft dark blob reaching over part of the sheet.
        const double depth = rng.uniform(0.2, 0.55);
        cv::Mat mask = cv::Mat::zeros(small, CV_32F);
        // The quad is in frame pixels, so it is divided by 16 to match the coarse grid.
        const cv::Point2d corner = quad[rng.integer(0, 3)] * (1.0 / 16);
        const cv::Point2d centre = cv::Point2d(small.width / 2.0, small.height / 2.0);
        const cv::Point2d at = corner + (centre - corner) * rng.uniform(0.1, 0.6);
        cv::ellipse(
            mask, cv::Point(at),
            cv::Size(int(small.width * rng.uniform(0.15, 0.45)), int(small.height * rng.uniform(0.1, 0.35))),
            rng.uniform(0, 180), 0, 360, cv::Scalar(1.0), -1);
        cv::GaussianBlur(mask, mask, cv::Size(0, 0), std::max(1.0, small.width * rng.uniform(0.02, 0.08)));
        // Where the mask is 1, a depth of 0.55 leaves 0.45 of the light; the blurred rim fades
        // back to the full level.
        field = field.mul(1 - mask * depth);
        c["shadow"] = {{"depth", round3(depth)}};
    } else {
        c["shadow"] = nullptr;
    }
    cv::Mat full;
    cv::resize(field, full, size, 0, 0, cv::INTER_LINEAR);
    return full;
}

// The image must be 8-bit BGR and the field CV_32F, at least as large. Products are rounded and
// clamped: 240 * 1.08 gives 255, not a wrapped value.
void applyLight(cv::Mat& image, const cv::Mat& field, const cv::Vec3f& cast) {
    for (int y = 0; y < image.rows; ++y) {
        auto* row = image.ptr<cv::Vec3b>(y);
        const float* f = field.ptr<float>(y);
        for (int x = 0; x < image.cols; ++x)
            for (int ch = 0; ch < 3; ++ch)
                row[x][ch] = cv::saturate_cast<uchar>(row[x][ch] * f[x] * cast[ch]);
    }
}

cv::Mat motionKernel(int length, double angle) {
    cv::Mat kernel = cv::Mat::zeros(length, length, CV_32F);
    const cv::Point2d mid(length / 2.0, length / 2.0),
        dir(std::cos(angle) * length / 2.0, std::sin(angle) * length / 2.0);
    cv::line(kernel, mid - dir, mid + dir, cv::Scalar(1.0), 1, cv::LINE_AA);
    // Weights that add up to 1 keep flat areas at their brightness. This needs a length of at
    // least 1.
    kernel /= cv::sum(kernel)[0];
    return kernel;
}

} // namespace sheetsynth
