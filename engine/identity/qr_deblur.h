#pragma once
// A blurred QR code given back its edges: a hand moving while the phone takes the photo smears each
// module along one line; a camera out of focus spreads it evenly. Both are undone (as far as noise
// allows) by a Wiener filter once the blur is known: the smear's direction is measured on the code
// itself, its length and a focus blur's width are tried from short bounded lists.

#include "identity/qr_reading.h"

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace bubblescope::identity {

struct QrDeblurTuning {
    // Our code is 24 mm across: 32 modules of 0.75 mm.
    double codeModules = 32.0;
    // Where a code may lie, the box of one code's size must be this dark on average (darkness 0 paper,
    // 1 the ink): a code is about half dark modules, printed rings and text a tenth to a fifth.
    double minCodeDarkness = 0.24;
    // ... and not darker than this (a shadow, the desk beside the paper, a thumb).
    double maxCodeDarkness = 0.80;
    // ... and keep module-scale structure: the mean difference to its own blur over three modules.
    double minModuleContrast = 0.07;
    // A smear is seen where the gradients' energy differs this much between directions (a sharp or
    // evenly blurred code stays near 0; the smears that defeat the sharpened look give about 0.5).
    double minAnisotropy = 0.2;
    // Smear lengths tried, in modules, the likeliest first: shorter ones the sharpened look reads.
    std::vector<double> motionLengthsModules = {2.0, 1.75, 2.25, 1.5, 2.5, 1.25, 2.75};
    // Noise-to-signal ratios of the Wiener filter tried in turn: the lower restores more and rings more.
    std::vector<double> noiseToSignal = {0.01, 0.03};
    // Widths (in modules) of the focus blur tried after the smears (or alone where no smear is seen).
    std::vector<double> focusSigmaModules = {0.35, 0.55};
    // A photo's smear comes on top of its lens and resampling blur, which a bare smear's kernel leaves
    // in: last, the smears of these lengths (in modules; the ones a bare smear's restoration most
    // often misses) are tried again spread by a focus blur of this width (in modules), with these
    // noise-to-signal ratios (under JPEG and sensor noise they read best at the lower ones).
    std::vector<double> smearFocusLengthsModules = {2.0, 2.25, 1.75, 2.5};
    double smearFocusSigmaModules = 0.35;
    std::vector<double> smearFocusNoiseToSignal = {0.003, 0.01, 0.03};
    // The smear's direction is measured on the code, whose own modules run across and down: a smear
    // of two or three modules is measured a few degrees off, and a restoration along a line that far
    // off leaves the modules' far ends smeared. Last of all, the smear spread by the focus blur is
    // tried at these offsets from the measured direction (radians), with these lengths (in modules:
    // those above and the longer ones a small photo's shake leaves; at the measured direction itself
    // only the ones not tried above).
    std::vector<double> smearAngleOffsetsRad = {0.0, -0.08, 0.08};
    std::vector<double> offAngleLengthsModules = {2.0, 2.25, 1.75, 2.5, 2.75, 3.0};
    // Then a lens out of focus (a photo taken too close, or focused on the desk): the disc of these
    // radii (in modules), the likeliest first, with these noise-to-signal ratios. A defocused code
    // that the sharpened look misses spreads each module over a disc about a module in radius; the
    // disc's transfer has zeros, so the band of radii that restores it is narrow and tried in tenths.
    std::vector<double> focusDiskRadiiModules = {1.0, 1.1, 0.9, 1.2, 0.8};
    std::vector<double> focusDiskNoiseToSignal = {0.01, 0.003};
    // Last of all, the longest smears (in modules) a hand's shake leaves on a small code, a code
    // smeared over three modules and more, with the bare smear's noise-to-signal ratios.
    std::vector<double> longMotionLengthsModules = {3.25, 3.0, 3.5};
};

struct MotionBlur {
    double angleRad = 0; // direction of the smear, in image axes (x right, y down), in [0, pi)
    // (strongest - weakest) / (sum) of the gradients' energy over directions: 0 for an unsmeared code.
    double anisotropy = 0;
};

// Darkness of an evened patch (paper near 255): 0 paper, 1 black, CV_32F.
cv::Mat darknessOf(const cv::Mat& evenPatch);

// Where in the patch a code most likely lies: the darkest box of a code's size that passes the
// tuning's darkness and structure limits. None when the patch shows nothing QR-like.
// `evenPatch` as for readQrDeblurred.
std::optional<cv::Rect> qrLikeRegion(const cv::Mat& evenPatch, double module, const QrDeblurTuning& tuning);

// The direction of a straight-line blur over a grey region holding a code, from its gradients.
MotionBlur estimateMotionBlur(const cv::Mat& region);

// Point-spread functions, normalised to sum 1, CV_32F, odd square size.
cv::Mat motionKernel(double angleRad, double lengthPx);
cv::Mat gaussianKernel(double sigmaPx);
cv::Mat diskKernel(double radiusPx); // a lens out of focus: an even disc
// The blur of both in turn: `first` spread by `second` (full convolution, so nothing is cut off).
cv::Mat combinedKernel(const cv::Mat& first, const cv::Mat& second);

// The Wiener estimate of the sharp image under `kernel` (CV_32F in, CV_32F out, same size); edges are
// mirrored first so that the filter's wrap-around does not ring into the region.
cv::Mat wienerDeconvolve(const cv::Mat& image, const cv::Mat& kernel, double noiseToSignal);

// The last look at an evened corner patch (CV_32F, paper near 255, `module` pixels a module): only
// where it shows a QR-like region, the blur is estimated, undone by a few bounded Wiener variants and
// zxing tries again. Corners in the patch's pixels.
std::optional<QrReading> readQrDeblurred(const cv::Mat& evenPatch, double module,
                                         const QrDeblurTuning& tuning = {});

} // namespace bubblescope::identity
