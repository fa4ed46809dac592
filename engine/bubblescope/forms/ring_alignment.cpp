#include "bubblescope/forms/ring_alignment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

namespace bubblescope {

namespace {

constexpr std::size_t kRingSamples = 12;
// The paper is sampled this far out (a share of the ring's radius): in the gap to the next ring of
// the row and the next row on our forms, clear of the question numbers.
constexpr float kOutsideShare = 1.3f;
// The smoothing, in millimetres: about a printed ring's stroke (0.22 mm).
constexpr float kSmoothingMm = 0.2f;
// Bubbles the search places a block on, at most (about).
constexpr std::size_t kCoarseBubbles = 60;

const std::array<cv::Point2f, kRingSamples>& unitCircle() {
    static const auto circle = [] {
        std::array<cv::Point2f, kRingSamples> c{};
        for (std::size_t k = 0; k < kRingSamples; ++k) {
            const double a = 2.0 * CV_PI * static_cast<double>(k) / kRingSamples;
            c[k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
        }
        return c;
    }();
    return circle;
}

// The sample points of one ring radius relative to the bubble's centre, worked out once per search:
// the searches score the same radius at hundreds of places. The ring's samples come first, then the
// paper's outside it, x and y apart so that four are taken at once.
struct RingSamples {
    alignas(16) std::array<float, 2 * kRingSamples> dx{}, dy{};
    // No sample lies farther than this from the centre along x or y.
    float reach = 0;

    explicit RingSamples(float radius) {
        for (std::size_t k = 0; k < kRingSamples; ++k) {
            const cv::Point2f u = unitCircle()[k];
            for (const auto& [at, r] :
                 {std::pair{k, radius}, std::pair{k + kRingSamples, kOutsideShare * radius}}) {
                dx[at] = r * u.x;
                dy[at] = r * u.y;
                reach = std::max({reach, std::abs(dx[at]), std::abs(dy[at])});
            }
        }
    }
};

#if CV_SIMD128
// The smoothed darkness as the four-at-once sampling reads it.
struct DarkView {
    const float* data;
    int stride;                   // floats per row
    cv::v_float32x4 lastX, lastY; // a sample at or past these has no right or lower neighbour

    explicit DarkView(const cv::Mat& dark)
        : data(dark.ptr<float>()), stride(static_cast<int>(dark.step1())),
          lastX(cv::v_setall_f32(static_cast<float>(dark.cols - 1))),
          lastY(cv::v_setall_f32(static_cast<float>(dark.rows - 1))) {}
};

// Four samples at once, bilinear as RingImage::at; `kOffSheet`: some may lie off the sheet, and count
// 0 there as RingImage::at does.
template <bool kOffSheet>
CV_ALWAYS_INLINE cv::v_float32x4 fourSamples(const DarkView& dark, cv::v_float32x4 x, cv::v_float32x4 y) {
    const cv::v_float32x4 zero = cv::v_setzero_f32();
    cv::v_float32x4 on;
    if constexpr (kOffSheet) {
        on = (x >= zero) & (y >= zero) & (x < dark.lastX) & (y < dark.lastY);
        x = cv::v_select(on, x, zero);
        y = cv::v_select(on, y, zero);
    }
    const cv::v_int32x4 ix = cv::v_trunc(x), iy = cv::v_trunc(y);
    const cv::v_float32x4 fx = x - cv::v_cvt_f32(ix), fy = y - cv::v_cvt_f32(iy);
    const cv::v_int32x4 at = iy * cv::v_setall_s32(dark.stride) + ix;
    cv::v_float32x4 topLeft, topRight, bottomLeft, bottomRight;
    cv::v_lut_deinterleave(dark.data, at, topLeft, topRight);
    cv::v_lut_deinterleave(dark.data + dark.stride, at, bottomLeft, bottomRight);
    const cv::v_float32x4 top = cv::v_muladd(fx, topRight - topLeft, topLeft);
    const cv::v_float32x4 bottom = cv::v_muladd(fx, bottomRight - bottomLeft, bottomLeft);
    const cv::v_float32x4 value = cv::v_muladd(fy, bottom - top, top);
    if constexpr (kOffSheet) {
        return cv::v_select(on, value, zero);
    }
    return value;
}

template <bool kOffSheet>
CV_ALWAYS_INLINE double contrastAt(const DarkView& dark, cv::Point2f centre, const RingSamples& samples) {
    const cv::v_float32x4 cx = cv::v_setall_f32(centre.x), cy = cv::v_setall_f32(centre.y);
    cv::v_float32x4 ring = cv::v_setzero_f32(), outside = cv::v_setzero_f32();
    for (std::size_t k = 0; k < kRingSamples; k += 4) {
        ring +=
            fourSamples<kOffSheet>(dark, cx + cv::v_load(&samples.dx[k]), cy + cv::v_load(&samples.dy[k]));
        outside += fourSamples<kOffSheet>(dark, cx + cv::v_load(&samples.dx[k + kRingSamples]),
                                          cy + cv::v_load(&samples.dy[k + kRingSamples]));
    }
    return static_cast<double>(cv::v_reduce_sum(ring - outside)) / kRingSamples;
}
#endif

// A ring well inside the sheet skips the edge checks; the sums are taken alike on either path, so it
// scores exactly as with them.
#if CV_SIMD128
CV_ALWAYS_INLINE double contrastOf(const RingImage& image, const DarkView& dark, cv::Point2f centre,
                                   const RingSamples& samples) {
    return image.holds(centre, samples.reach) ? contrastAt<false>(dark, centre, samples)
                                              : contrastAt<true>(dark, centre, samples);
}
#else
struct DarkView {
    explicit DarkView(const cv::Mat&) {}
};

double contrastOf(const RingImage& image, const DarkView&, cv::Point2f centre, const RingSamples& samples) {
    const bool inside = image.holds(centre, samples.reach);
    double ring = 0, outside = 0;
    for (std::size_t k = 0; k < 2 * kRingSamples; ++k) {
        const cv::Point2f p = centre + cv::Point2f(samples.dx[k], samples.dy[k]);
        (k < kRingSamples ? ring : outside) += inside ? image.atInside(p) : image.at(p);
    }
    return (ring - outside) / kRingSamples;
}
#endif

double meanContrastOf(const RingImage& image, const std::vector<cv::Point2f>& centres,
                      const RingSamples& samples, cv::Point2f shift) {
    if (centres.empty()) {
        return 0;
    }
    const DarkView dark(image.darkness());
    double sum = 0;
    for (const auto& c : centres) {
        sum += contrastOf(image, dark, c + shift, samples);
    }
    return sum / static_cast<double>(centres.size());
}

// A place of the search and the pattern's score there.
struct Peak {
    cv::Point2f at;
    double score = 0;
};

// The places `around` + (i, j) * `by` for |i| <= nx, |j| <= ny, climbed from one to its best neighbour
// until none of the eight around it scores higher. Near its best place the pattern's score is one
// smooth peak, a few lattice steps wide, so this ends where scoring every place of the window would,
// after a dozen or two scores instead of all of them; no place is scored twice.
class LatticeClimb {
public:
    LatticeClimb(cv::Point2f around, float by, int nx, int ny)
        : around_(around), by_(by), nx_(nx), ny_(ny),
          scores_(static_cast<std::size_t>((2 * nx + 1) * (2 * ny + 1)), std::nullopt) {}

    cv::Point2f place(int i, int j) const {
        return around_ + cv::Point2f(static_cast<float>(i) * by_, static_cast<float>(j) * by_);
    }
    // The lattice indices of a place on the lattice.
    cv::Point indexOf(cv::Point2f at) const {
        return {static_cast<int>(std::lround((at.x - around_.x) / by_)),
                static_cast<int>(std::lround((at.y - around_.y) / by_))};
    }
    void know(cv::Point ij, double score) { scores_[index(ij.x, ij.y)] = score; }

    // `start` lies on the lattice.
    template <typename Score>
    Peak climbFrom(Peak start, const Score& score) {
        const cv::Point first = indexOf(start.at);
        int ci = first.x, cj = first.y;
        know(first, start.score);
        Peak best{place(ci, cj), start.score};
        for (;;) {
            int bi = ci, bj = cj;
            for (int j = cj - 1; j <= cj + 1; ++j) {
                for (int i = ci - 1; i <= ci + 1; ++i) {
                    if (std::abs(i) > nx_ || std::abs(j) > ny_ || (i == ci && j == cj)) {
                        continue;
                    }
                    auto& known = scores_[index(i, j)];
                    if (!known) {
                        known = score(place(i, j));
                    }
                    if (*known > best.score) {
                        best = {place(i, j), *known};
                        bi = i;
                        bj = j;
                    }
                }
            }
            if (bi == ci && bj == cj) {
                return best;
            }
            ci = bi;
            cj = bj;
        }
    }

private:
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>((j + ny_) * (2 * nx_ + 1) + (i + nx_));
    }

    cv::Point2f around_;
    float by_;
    int nx_, ny_;
    std::vector<std::optional<double>> scores_;
};

} // namespace

RingImage::RingImage(const cv::Mat& grey, float pixelsPerMm) {
    // 255 - grey in one pass: every value is a whole number, exact in float.
    grey.convertTo(dark_, CV_32F, -1.0, 255.0);
    const double sigma = std::max(0.7, static_cast<double>(kSmoothingMm * pixelsPerMm));
    cv::GaussianBlur(dark_, dark_, cv::Size(), sigma);
}

double ringContrast(const RingImage& image, cv::Point2f centre, float radius) {
    return contrastOf(image, DarkView(image.darkness()), centre, RingSamples(radius));
}

double meanRingContrast(const RingImage& image, const std::vector<cv::Point2f>& centres, float radius,
                        cv::Point2f shift) {
    return meanContrastOf(image, centres, RingSamples(radius), shift);
}

namespace {

// Every few bubbles of a large block: a few dozen rings of 24 samples each pin the pattern's peak to
// well under a pixel, and the block's parts are placed on all their rings after this.
std::vector<cv::Point2f> everyFew(const std::vector<cv::Point2f>& centres) {
    std::vector<cv::Point2f> few;
    const std::size_t every = std::max<std::size_t>(1, centres.size() / kCoarseBubbles);
    for (std::size_t i = 0; i < centres.size(); i += every) {
        few.push_back(centres[i]);
    }
    return few;
}

// From `best`, a place of the lattice of `step`, the best place on two finer lattices, each a third
// of the last, a step of the last each way.
template <typename Score>
cv::Point2f refined(Peak best, float step, const Score& score) {
    for (const int refine : {3, 9}) {
        LatticeClimb fine(best.at, step / static_cast<float>(refine), 3, 3);
        best = fine.climbFrom(best, score);
    }
    return best.at;
}

int stepsWithin(float reach, float step) {
    return std::max(0, static_cast<int>(std::floor(reach / step)));
}

} // namespace

cv::Point2f bestRingShift(const RingImage& image, const std::vector<cv::Point2f>& centres, float radius,
                          cv::Point2f range, float step) {
    const RingSamples samples(radius);
    const std::vector<cv::Point2f> few = everyFew(centres);
    const auto score = [&](cv::Point2f s) { return meanContrastOf(image, few, samples, s); };
    const int nx = stepsWithin(range.x, step), ny = stepsWithin(range.y, step);
    // The first look scores every place of the window: besides the pattern's peak (about a blurred
    // ring stroke wide) its rings lie partly on the neighbouring ones at other places, so a climb could
    // stop on one of those, and a blurred photo's rings can give a couple of dozen of them a peak of
    // their own.
    const LatticeClimb coarse({0, 0}, step, nx, ny);
    Peak best{{0, 0}, -1e9};
    for (int j = -ny; j <= ny; ++j) {
        for (int i = -nx; i <= nx; ++i) {
            const double sc = score(coarse.place(i, j));
            if (sc > best.score) {
                best = {coarse.place(i, j), sc};
            }
        }
    }
    return refined(best, step, score);
}

cv::Point2f nearRingShift(const RingImage& image, const std::vector<cv::Point2f>& centres, float radius,
                          cv::Point2f range, float step) {
    const RingSamples samples(radius);
    const std::vector<cv::Point2f> few = everyFew(centres);
    const auto score = [&](cv::Point2f s) { return meanContrastOf(image, few, samples, s); };
    const int nx = stepsWithin(range.x, step), ny = stepsWithin(range.y, step);
    // Every other place of the window first: a tilted or blurred photo's part can lie a few steps off
    // with a bump of its score on the way, which a climb from no move would stop on.
    LatticeClimb near({0, 0}, step, nx, ny);
    Peak best{{0, 0}, -1e9};
    for (int j = -(ny / 2) * 2; j <= ny; j += 2) {
        for (int i = -(nx / 2) * 2; i <= nx; i += 2) {
            const double sc = score(near.place(i, j));
            near.know({i, j}, sc);
            if (sc > best.score) {
                best = {near.place(i, j), sc};
            }
        }
    }
    best = near.climbFrom(best, score);
    return refined(best, step, score);
}

} // namespace bubblescope
