#include "bubblescope/ring_alignment.h"

#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

namespace {

constexpr int kRingSamples = 16;
// The paper is sampled this far out (a share of the ring's radius): in the gap to the next ring of
// the row and the next row on our forms, clear of the question numbers.
constexpr float kOutsideShare = 1.3f;
// The smoothing, in millimetres: about a printed ring's stroke (0.22 mm).
constexpr float kSmoothingMm = 0.2f;

const std::array<cv::Point2f, kRingSamples>& unitCircle() {
    static const auto circle = [] {
        std::array<cv::Point2f, kRingSamples> c{};
        for (int k = 0; k < kRingSamples; ++k) {
            const double a = 2.0 * CV_PI * k / kRingSamples;
            c[static_cast<std::size_t>(k)] = {static_cast<float>(std::cos(a)),
                                              static_cast<float>(std::sin(a))};
        }
        return c;
    }();
    return circle;
}

} // namespace

RingImage::RingImage(const cv::Mat& grey, float pixelsPerMm) {
    cv::Mat inverted;
    cv::subtract(cv::Scalar(255), grey, inverted);
    inverted.convertTo(dark_, CV_32F);
    const double sigma = std::max(0.7, static_cast<double>(kSmoothingMm * pixelsPerMm));
    cv::GaussianBlur(dark_, dark_, cv::Size(), sigma);
}

float RingImage::at(cv::Point2f p) const {
    if (!(p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(dark_.cols - 1) &&
          p.y < static_cast<float>(dark_.rows - 1))) {
        return 0;
    }
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    const float fx = p.x - static_cast<float>(x), fy = p.y - static_cast<float>(y);
    const float* r0 = dark_.ptr<float>(y) + x;
    const float* r1 = dark_.ptr<float>(y + 1) + x;
    return (1 - fy) * ((1 - fx) * r0[0] + fx * r0[1]) + fy * ((1 - fx) * r1[0] + fx * r1[1]);
}

double ringContrast(const RingImage& image, cv::Point2f centre, float radius) {
    double ring = 0, outside = 0;
    for (const cv::Point2f u : unitCircle()) {
        ring += image.at(centre + radius * u);
        outside += image.at(centre + kOutsideShare * radius * u);
    }
    return (ring - outside) / kRingSamples;
}

double meanRingContrast(const RingImage& image, const std::vector<cv::Point2f>& centres, float radius,
                        cv::Point2f shift) {
    if (centres.empty()) {
        return 0;
    }
    double sum = 0;
    for (const auto& c : centres) {
        sum += ringContrast(image, c + shift, radius);
    }
    return sum / static_cast<double>(centres.size());
}

cv::Point2f bestRingShift(const RingImage& image, const std::vector<cv::Point2f>& centres, float radius,
                          cv::Point2f range, float step) {
    cv::Point2f best(0, 0);
    double bestScore = -1e9;
    const auto search = [&](cv::Point2f around, cv::Point2f reach, float by) {
        const int nx = std::max(0, static_cast<int>(std::floor(reach.x / by)));
        const int ny = std::max(0, static_cast<int>(std::floor(reach.y / by)));
        cv::Point2f found = best;
        for (int j = -ny; j <= ny; ++j) {
            for (int i = -nx; i <= nx; ++i) {
                const cv::Point2f s =
                    around + cv::Point2f(static_cast<float>(i) * by, static_cast<float>(j) * by);
                const double score = meanRingContrast(image, centres, radius, s);
                if (score > bestScore) {
                    bestScore = score;
                    found = s;
                }
            }
        }
        best = found;
    };
    search({0, 0}, range, step);
    search(best, {step, step}, step / 4);
    search(best, {step / 4, step / 4}, step / 16);
    return best;
}

} // namespace bubblescope
