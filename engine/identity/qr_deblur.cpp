#include "identity/qr_deblur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <opencv2/imgproc.hpp>

namespace bubblescope::identity {

namespace {

// The kernel's transfer function on a rows x cols grid (its centre moved to the origin).
cv::Mat transferOf(const cv::Mat& kernel, int rows, int cols) {
    cv::Mat psf = cv::Mat::zeros(rows, cols, CV_32F);
    const int cy = kernel.rows / 2, cx = kernel.cols / 2;
    for (int y = 0; y < kernel.rows; ++y) {
        for (int x = 0; x < kernel.cols; ++x) {
            psf.at<float>((y - cy + rows) % rows, (x - cx + cols) % cols) += kernel.at<float>(y, x);
        }
    }
    cv::Mat h;
    cv::dft(psf, h, cv::DFT_COMPLEX_OUTPUT);
    return h;
}

bool sameMat(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) {
        return false;
    }
    const std::size_t rowBytes = a.cols * a.elemSize();
    for (int y = 0; y < a.rows; ++y) {
        if (std::memcmp(a.ptr(y), b.ptr(y), rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

// The spectrum of a region (its mean taken off, mirrored out to the padded grid) and the transfer
// function of a kernel on that grid, with copies of both inputs to recognise them by.
struct WienerSpectra {
    WienerSpectra() = default;
    WienerSpectra(const cv::Mat& image, const cv::Mat& kernel, int pad, int rows, int cols)
        : image(image.clone()), kernel(kernel.clone()) {
        cv::Mat f = image.clone();
        // The filter damps every frequency a little, the mean too: it is taken off first and put back.
        level = cv::mean(f)[0];
        f -= level;
        cv::Mat padded;
        cv::copyMakeBorder(f, padded, pad, rows - image.rows - pad, pad, cols - image.cols - pad,
                           cv::BORDER_REFLECT);
        cv::dft(padded, spectrum, cv::DFT_COMPLEX_OUTPUT);
        transfer = transferOf(kernel, rows, cols);
    }
    bool holds(const cv::Mat& otherImage, const cv::Mat& otherKernel) const {
        return !spectrum.empty() && sameMat(image, otherImage) && sameMat(kernel, otherKernel);
    }
    cv::Mat image, kernel;
    double level = 0;
    cv::Mat spectrum, transfer;
};

} // namespace

cv::Mat darknessOf(const cv::Mat& evenPatch) {
    cv::Mat d;
    evenPatch.convertTo(d, CV_32F, -1.0 / 255.0, 1.0);
    cv::max(d, 0.0, d);
    cv::min(d, 1.0, d);
    return d;
}

std::optional<cv::Rect> qrLikeRegion(const cv::Mat& evenPatch, double module, const QrDeblurTuning& tuning) {
    const int side = static_cast<int>(std::lround(tuning.codeModules * module));
    if (evenPatch.empty() || evenPatch.channels() != 1 || side < 16 || evenPatch.cols < side ||
        evenPatch.rows < side) {
        return std::nullopt;
    }
    // The boxes are compared on a copy a quarter the size: the box is 32 modules wide, and the margin
    // kept round it for the filters covers the few pixels this loses.
    constexpr int reduce = 4;
    cv::Mat reduced;
    cv::resize(evenPatch, reduced, cv::Size(evenPatch.cols / reduce, evenPatch.rows / reduce), 0, 0,
               cv::INTER_AREA);
    const cv::Mat small = darknessOf(reduced);
    const int smallSide = side / reduce;
    cv::Mat mean;
    cv::blur(small, mean, {smallSide, smallSide}, {-1, -1}, cv::BORDER_CONSTANT);
    // Only boxes wholly inside the patch: their centres lie half a side in from its edges.
    const cv::Rect centres(smallSide / 2, smallSide / 2, small.cols - smallSide + 1,
                           small.rows - smallSide + 1);
    const cv::Mat allowed = mean(centres) <= tuning.maxCodeDarkness;
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(mean(centres), nullptr, &best, nullptr, &at, allowed);
    if (best < tuning.minCodeDarkness) {
        return std::nullopt;
    }
    // The centre's offset in `centres` is the box's corner.
    const cv::Rect box =
        cv::Rect(at * reduce, cv::Size(side, side)) & cv::Rect(0, 0, evenPatch.cols, evenPatch.rows);
    // A printed code keeps its modules' edges even when blurred along one line; a shadow or a dark
    // blot does not.
    const cv::Mat region = darknessOf(evenPatch(box));
    cv::Mat soft;
    const int k = std::max(3, static_cast<int>(std::lround(module * 3)) | 1);
    cv::blur(region, soft, {k, k}, {-1, -1}, cv::BORDER_REFLECT);
    if (cv::mean(cv::abs(region - soft))[0] < tuning.minModuleContrast) {
        return std::nullopt;
    }
    return box;
}

MotionBlur estimateMotionBlur(const cv::Mat& region) {
    MotionBlur blur;
    if (region.rows < 16 || region.cols < 16) {
        return blur;
    }
    cv::Mat f;
    region.convertTo(f, CV_32F);
    // The direction: a code's edges run across and down in equal measure, and a smear weakens the
    // gradients along itself, so the structure tensor's weaker axis is the smear's direction.
    cv::Mat gx, gy;
    cv::Sobel(f, gx, CV_32F, 1, 0);
    cv::Sobel(f, gy, CV_32F, 0, 1);
    const double jxx = gx.dot(gx), jyy = gy.dot(gy), jxy = gx.dot(gy);
    const double trace = jxx + jyy;
    if (trace <= 0) {
        return blur;
    }
    const double spread = std::sqrt((jxx - jyy) * (jxx - jyy) + 4 * jxy * jxy);
    blur.anisotropy = spread / trace;
    // The eigenvector of the smaller eigenvalue (the larger's is at angle atan2(2 jxy, jxx - jyy) / 2).
    double angle = 0.5 * std::atan2(2 * jxy, jxx - jyy) + std::numbers::pi / 2;
    angle = std::fmod(angle + std::numbers::pi, std::numbers::pi);
    blur.angleRad = angle;

    return blur;
}

cv::Mat motionKernel(double angleRad, double lengthPx) {
    const double length = std::max(1.0, lengthPx);
    const int half = static_cast<int>(std::ceil(length / 2)) + 1;
    cv::Mat k = cv::Mat::zeros(2 * half + 1, 2 * half + 1, CV_32F);
    const double dx = std::cos(angleRad), dy = std::sin(angleRad);
    const int samples = static_cast<int>(std::ceil(length * 8)) + 1;
    for (int i = 0; i < samples; ++i) {
        const double t = -length / 2 + length * i / std::max(1, samples - 1);
        const double x = half + t * dx, y = half + t * dy;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        k.at<float>(y0, x0) += static_cast<float>((1 - fx) * (1 - fy));
        k.at<float>(y0, x0 + 1) += static_cast<float>(fx * (1 - fy));
        k.at<float>(y0 + 1, x0) += static_cast<float>((1 - fx) * fy);
        k.at<float>(y0 + 1, x0 + 1) += static_cast<float>(fx * fy);
    }
    k /= cv::sum(k)[0];
    return k;
}

cv::Mat diskKernel(double radiusPx) {
    // A lens out of focus spreads a point over a disc of even light (its aperture's image), not a
    // bell: the disc's transfer has rings of zeros a Gaussian's does not, and only the matching kernel
    // puts the modules back. Each cell holds the share of it inside the disc (8 x 8 samples a cell).
    const double radius = std::max(0.5, radiusPx);
    const int half = static_cast<int>(std::ceil(radius)) + 1;
    cv::Mat k = cv::Mat::zeros(2 * half + 1, 2 * half + 1, CV_32F);
    constexpr int samples = 8;
    for (int y = 0; y < k.rows; ++y) {
        for (int x = 0; x < k.cols; ++x) {
            int inside = 0;
            for (int i = 0; i < samples; ++i) {
                for (int j = 0; j < samples; ++j) {
                    const double dx = x - half + (i + 0.5) / samples - 0.5;
                    const double dy = y - half + (j + 0.5) / samples - 0.5;
                    inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
                }
            }
            k.at<float>(y, x) = static_cast<float>(inside);
        }
    }
    k /= cv::sum(k)[0];
    return k;
}

cv::Mat gaussianKernel(double sigmaPx) {
    const double sigma = std::max(0.3, sigmaPx);
    const int half = static_cast<int>(std::ceil(sigma * 3));
    const cv::Mat g = cv::getGaussianKernel(2 * half + 1, sigma, CV_32F);
    cv::Mat k = g * g.t();
    k /= cv::sum(k)[0];
    return k;
}

cv::Mat combinedKernel(const cv::Mat& first, const cv::Mat& second) {
    // filter2D correlates: the second kernel is flipped to convolve (a no-op for the symmetric kernels
    // used here, but the function says what it does).
    cv::Mat padded, flipped, out;
    cv::copyMakeBorder(first, padded, second.rows / 2, second.rows / 2, second.cols / 2, second.cols / 2,
                       cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::flip(second, flipped, -1);
    cv::filter2D(padded, out, CV_32F, flipped, {-1, -1}, 0, cv::BORDER_CONSTANT);
    out /= cv::sum(out)[0];
    return out;
}

cv::Mat wienerDeconvolve(const cv::Mat& image, const cv::Mat& kernel, double noiseToSignal) {
    const int pad = std::max(kernel.rows, kernel.cols);
    const int rows = cv::getOptimalDFTSize(image.rows + 2 * pad);
    const int cols = cv::getOptimalDFTSize(image.cols + 2 * pad);
    cv::Mat f;
    image.convertTo(f, CV_32F);
    // The image's and the kernel's spectra do not depend on the noise-to-signal ratio: one region under
    // one kernel, tried at each ratio in turn, has them computed once.
    thread_local WienerSpectra last;
    if (!last.holds(f, kernel)) {
        last = WienerSpectra(f, kernel, pad, rows, cols);
    }
    const double level = last.level;
    cv::Mat spectrum = last.spectrum.clone();
    const cv::Mat& h = last.transfer;
    // G = F conj(H) / (|H|^2 + K), element by element.
    for (int y = 0; y < rows; ++y) {
        auto* s = spectrum.ptr<cv::Vec2f>(y);
        const auto* t = h.ptr<cv::Vec2f>(y);
        for (int x = 0; x < cols; ++x) {
            const float hr = t[x][0], hi = t[x][1];
            const float fr = s[x][0], fi = s[x][1];
            const float denominator = hr * hr + hi * hi + static_cast<float>(noiseToSignal);
            s[x] = cv::Vec2f((fr * hr + fi * hi) / denominator, (fi * hr - fr * hi) / denominator);
        }
    }
    cv::Mat restored;
    cv::dft(spectrum, restored, cv::DFT_REAL_OUTPUT | cv::DFT_SCALE | cv::DFT_INVERSE);
    return restored(cv::Rect(pad, pad, image.cols, image.rows)) + level;
}

namespace {

// The code with its quiet zone and room for the blur's spill: zxing needs the light margin round the
// finder patterns, and the region stays small enough for a handful of filters.
struct Region {
    cv::Rect area;
    cv::Mat darkness;
};

Region regionFor(const cv::Mat& evenPatch, const cv::Rect& code, double module,
                 std::initializer_list<const std::vector<double>*> smears) {
    double maxBlur = 0;
    for (const auto* lengths : smears) {
        for (const double length : *lengths) {
            maxBlur = std::max(maxBlur, length * module);
        }
    }
    const int margin = static_cast<int>(std::lround(4 * module + maxBlur));
    Region out;
    out.area =
        (cv::Rect(code.x - margin, code.y - margin, code.width + 2 * margin, code.height + 2 * margin)) &
        cv::Rect(0, 0, evenPatch.cols, evenPatch.rows);
    out.darkness = darknessOf(evenPatch(out.area));
    return out;
}

// One restoration of `in`, judged by zxing itself; the code's corners in the patch.
std::optional<QrReading> readRestoredIn(const Region& in, const cv::Mat& kernel, double nsr) {
    const cv::Mat sharp = wienerDeconvolve(in.darkness, kernel, nsr);
    cv::Mat grey;
    sharp.convertTo(grey, CV_8U, -255.0, 255.0); // back to print on white
    auto found = decodeQrOnce(grey, true, 1.0f, true);
    if (found) {
        for (auto& p : found->corners) {
            p += cv::Point2f(in.area.tl());
        }
    }
    return found;
}

// The smear's length is not measured but tried: a few lengths round the ones that defeat the sharpened
// look, the likeliest first, along the blur's direction where the code shows one; then the focus blurs.
std::vector<cv::Mat> firstKernels(const MotionBlur& blur, double module, const QrDeblurTuning& tuning) {
    std::vector<cv::Mat> kernels;
    if (blur.anisotropy >= tuning.minAnisotropy) {
        for (const double length : tuning.motionLengthsModules) {
            kernels.push_back(motionKernel(blur.angleRad, length * module));
        }
    }
    for (const double s : tuning.focusSigmaModules) {
        kernels.push_back(gaussianKernel(s * module));
    }
    return kernels;
}

} // namespace

std::optional<QrReading> readQrDeblurred(const cv::Mat& evenPatch, double module,
                                         const QrDeblurTuning& tuning) {
    if (evenPatch.empty() || evenPatch.channels() != 1 || module <= 0) {
        return std::nullopt;
    }
    const auto code = qrLikeRegion(evenPatch, module, tuning);
    if (!code) {
        return std::nullopt;
    }
    const Region region =
        regionFor(evenPatch, *code, module, {&tuning.motionLengthsModules, &tuning.smearFocusLengthsModules});
    const MotionBlur blur = estimateMotionBlur(region.darkness(*code - region.area.tl()));
    // 1. the motion smears along the blur's direction, then the focus blurs
    for (const cv::Mat& kernel : firstKernels(blur, module, tuning)) {
        for (const double nsr : tuning.noiseToSignal) {
            if (auto found = readRestoredIn(region, kernel, nsr)) {
                return found;
            }
        }
    }
    // 2. a smear and a focus blur together
    if (blur.anisotropy >= tuning.minAnisotropy && tuning.smearFocusSigmaModules > 0) {
        const cv::Mat focus = gaussianKernel(tuning.smearFocusSigmaModules * module);
        for (const double length : tuning.smearFocusLengthsModules) {
            const cv::Mat kernel = combinedKernel(motionKernel(blur.angleRad, length * module), focus);
            for (const double nsr : tuning.smearFocusNoiseToSignal) {
                if (auto found = readRestoredIn(region, kernel, nsr)) {
                    return found;
                }
            }
        }
    }
    // 3. a lens out of focus: discs of a few radii round the one that defeats the other looks
    if (!tuning.focusDiskRadiiModules.empty()) {
        const Region wide = regionFor(evenPatch, *code, module, {&tuning.focusDiskRadiiModules});
        for (const double radius : tuning.focusDiskRadiiModules) {
            const cv::Mat kernel = diskKernel(radius * module);
            for (const double nsr : tuning.focusDiskNoiseToSignal) {
                if (auto found = readRestoredIn(wide, kernel, nsr)) {
                    return found;
                }
            }
        }
    }
    // 4. the longest smears, which spill farther: their region has the room for it
    if (blur.anisotropy >= tuning.minAnisotropy && !tuning.longMotionLengthsModules.empty()) {
        const Region wide = regionFor(evenPatch, *code, module, {&tuning.longMotionLengthsModules});
        for (const double length : tuning.longMotionLengthsModules) {
            const cv::Mat kernel = motionKernel(blur.angleRad, length * module);
            for (const double nsr : tuning.noiseToSignal) {
                if (auto found = readRestoredIn(wide, kernel, nsr)) {
                    return found;
                }
            }
        }
    }
    // 5. the smear spread by the focus blur once more, a few degrees either side of the measured line
    if (blur.anisotropy >= tuning.minAnisotropy && tuning.smearFocusSigmaModules > 0 &&
        !tuning.smearAngleOffsetsRad.empty()) {
        const Region wide = regionFor(evenPatch, *code, module, {&tuning.offAngleLengthsModules});
        const cv::Mat focus = gaussianKernel(tuning.smearFocusSigmaModules * module);
        for (const double offset : tuning.smearAngleOffsetsRad) {
            for (const double length : tuning.offAngleLengthsModules) {
                const auto& tried = tuning.smearFocusLengthsModules;
                if (offset == 0 && std::find(tried.begin(), tried.end(), length) != tried.end()) {
                    continue;
                }
                const cv::Mat kernel = combinedKernel(motionKernel(blur.angleRad + offset, length * module), focus);
                for (const double nsr : tuning.smearFocusNoiseToSignal) {
                    if (auto found = readRestoredIn(wide, kernel, nsr)) {
                        return found;
                    }
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace bubblescope::identity
