#include "bubblescope/ring_alignment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>

namespace bubblescope {

namespace {

constexpr int kRingSamples = 12;
// The paper is sampled this far out (a share of the ring's radius): in the gap to the next ring of
// the row and the next row on our forms, clear of the question numbers.
constexpr float kOutsideShare = 1.3f;
// The smoothing, in millimetres: about a printed ring's stroke (0.22 mm).
constexpr float kSmoothingMm = 0.2f;
// Bubbles the coarse search looks at, at most (about).
constexpr std::size_t kCoarseBubbles = 60;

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

// The sample points of one ring radius relative to the bubble's centre, worked out once per search:
// the searches score the same radius at hundreds of places.
struct RingSamples {
    std::array<cv::Point2f, kRingSamples> ring{}, outside{};
    // No sample lies farther than this from the centre along x or y.
    float reach = 0;

    explicit RingSamples(float radius) {
        for (std::size_t k = 0; k < kRingSamples; ++k) {
            const cv::Point2f u = unitCircle()[k];
            ring[k] = radius * u;
            outside[k] = kOutsideShare * radius * u;
            reach = std::max({reach, std::abs(ring[k].x), std::abs(ring[k].y), std::abs(outside[k].x),
                              std::abs(outside[k].y)});
        }
    }
};

// The sums run in the same order on either path, so a ring well inside the sheet scores exactly as
// one sampled with the edge checks.
double contrastOf(const RingImage& image, cv::Point2f centre, const RingSamples& samples) {
    double ring = 0, outside = 0;
    if (image.holds(centre, samples.reach)) {
        for (std::size_t k = 0; k < kRingSamples; ++k) {
            ring += image.atInside(centre + samples.ring[k]);
            outside += image.atInside(centre + samples.outside[k]);
        }
    } else {
        for (std::size_t k = 0; k < kRingSamples; ++k) {
            ring += image.at(centre + samples.ring[k]);
            outside += image.at(centre + samples.outside[k]);
        }
    }
    return (ring - outside) / kRingSamples;
}

double meanContrastOf(const RingImage& image, const std::vector<cv::Point2f>& centres,
                      const RingSamples& samples, cv::Point2f shift) {
    if (centres.empty()) {
        return 0;
    }
    double sum = 0;
    for (const auto& c : centres) {
        sum += contrastOf(image, c + shift, samples);
    }
    return sum / static_cast<double>(centres.size());
}

} // namespace

RingImage::RingImage(const cv::Mat& grey, float pixelsPerMm) {
    cv::Mat inverted;
    cv::subtract(cv::Scalar(255), grey, inverted);
    inverted.convertTo(dark_, CV_32F);
    const double sigma = std::max(0.7, static_cast<double>(kSmoothingMm * pixelsPerMm));
    cv::GaussianBlur(dark_, dark_, cv::Size(), sigma);
}

double ringContrast(const RingImage& image, cv::Point2f centre, float radius) {
    return contrastOf(image, centre, RingSamples(radius));
}

double meanRingContrast(const RingImage& image, const std::vector<cv::Point2f>& centres, float radius,
                        cv::Point2f shift) {
    return meanContrastOf(image, centres, RingSamples(radius), shift);
}

cv::Point2f bestRingShift(const RingImage& image, const std::vector<cv::Point2f>& centres, float radius,
                          cv::Point2f range, float step) {
    const RingSamples samples(radius);
    cv::Point2f best(0, 0);
    double bestScore = -1e9;
    // `known`: the score at `around` on these same points, where an earlier stage has it already.
    const auto search = [&](const std::vector<cv::Point2f>& points, cv::Point2f around, cv::Point2f reach,
                            float by, std::optional<double> known) {
        bestScore = -1e9;
        const int nx = std::max(0, static_cast<int>(std::floor(reach.x / by)));
        const int ny = std::max(0, static_cast<int>(std::floor(reach.y / by)));
        cv::Point2f found = best;
        for (int j = -ny; j <= ny; ++j) {
            for (int i = -nx; i <= nx; ++i) {
                const cv::Point2f s =
                    around + cv::Point2f(static_cast<float>(i) * by, static_cast<float>(j) * by);
                const double score =
                    i == 0 && j == 0 && known ? *known : meanContrastOf(image, points, samples, s);
                if (score > bestScore) {
                    bestScore = score;
                    found = s;
                }
            }
        }
        best = found;
    };
    // Every few bubbles of a large block: a few dozen rings of 24 samples each pin the pattern's peak
    // to well under a pixel, and the block's parts are placed on all their rings after this.
    std::vector<cv::Point2f> few;
    const std::size_t every = std::max<std::size_t>(1, centres.size() / kCoarseBubbles);
    for (std::size_t i = 0; i < centres.size(); i += every) {
        few.push_back(centres[i]);
    }
    search(few, {0, 0}, range, step, std::nullopt);
    search(few, best, {step, step}, step / 3, bestScore);
    search(few, best, {step / 3, step / 3}, step / 9, bestScore);
    return best;
}

} // namespace bubblescope
