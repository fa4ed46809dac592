#include "identity/qr_hard_reading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope::identity {

namespace {

// The paper's own brightness under the patch: a closing wider than the code's finder patterns removes
// the print and keeps the light (a shadow edge, a vignette); dividing by it leaves print on white.
cv::Mat evenedOut(const cv::Mat& patch, double module) {
    // Measured on a copy a quarter the size: the light varies over centimetres, not modules.
    cv::Mat small;
    cv::resize(patch, small, cv::Size(), 0.25, 0.25, cv::INTER_AREA);
    const double m = module * 0.25;
    const int k = std::max(3, static_cast<int>(std::lround(m * 9)) | 1);
    cv::Mat paper;
    cv::morphologyEx(small, paper, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {k, k}));
    cv::GaussianBlur(paper, paper, cv::Size(), std::max(1.0, m * 2));
    cv::resize(paper, paper, patch.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat out;
    patch.convertTo(out, CV_32F);
    paper.convertTo(paper, CV_32F);
    cv::divide(out, cv::max(paper, 1.0f), out, 255.0);
    return out; // CV_32F, paper near 255
}

std::optional<QrReading> inFlat(std::optional<QrReading> found, const QrCornerPatch& patch) {
    if (found) {
        for (auto& p : found->corners) {
            p = patch.toFlat(p);
        }
    }
    return found;
}

} // namespace

cv::Point2f QrCornerPatch::toFlat(cv::Point2f p) const {
    return cv::Point2f(static_cast<float>(p.x / scale), static_cast<float>(p.y / scale)) +
           cv::Point2f(origin);
}

QrCornerPatch qrCornerPatch(const cv::Mat& grey, int corner, const QrHardTuning& tuning) {
    const int shortSide = std::min(grey.cols, grey.rows);
    const double pxPerMm = shortSide / tuning.shortSideMm;
    QrCornerPatch out;
    out.scale = tuning.pixelsPerModule / std::max(0.1, tuning.moduleMm * pxPerMm);
    const cv::Rect box = qrCornerBox(grey.size(), corner, tuning.cornerShare);
    out.origin = box.tl();
    cv::Mat patch;
    cv::resize(grey(box), patch, cv::Size(), out.scale, out.scale,
               out.scale > 1 ? cv::INTER_CUBIC : cv::INTER_AREA);
    out.even = evenedOut(patch, tuning.pixelsPerModule);
    return out;
}

std::optional<QrReading> readQrCodeHarder(const cv::Mat& flat, const QrHardTuning& tuning) {
    const cv::Mat grey = qrGrey(flat);
    if (grey.empty()) {
        return std::nullopt;
    }
    const double module = tuning.pixelsPerModule; // in pixels of the resampled patch
    std::array<QrCornerPatch, 4> patches;
    for (int corner = 0; corner < 4; ++corner) {
        QrCornerPatch& patch = patches[static_cast<std::size_t>(corner)];
        patch = qrCornerPatch(grey, corner, tuning);
        // A strong unsharp mask over half a module gives a mildly blurred module its edges back; zxing's
        // local binarizer then sees print on even paper.
        cv::Mat soft, sharp;
        cv::GaussianBlur(patch.even, soft, cv::Size(), module * 0.5);
        cv::addWeighted(patch.even, 1.0 + tuning.sharpening, soft, -tuning.sharpening, 0, sharp);
        sharp.convertTo(sharp, CV_8U);
        if (auto found = inFlat(decodeQrOnce(sharp, true, 1.0f, true), patch)) {
            return found;
        }
    }
    // A smear a module or more long (a moving hand) is beyond the unsharp mask: only deconvolution
    // brings it back, and only corners that look like a code are worth its cost.
    if (tuning.deblur) {
        for (const QrCornerPatch& patch : patches) {
            if (auto found = inFlat(readQrDeblurred(patch.even, module, tuning.deblurring), patch)) {
                return found;
            }
        }
    }
    // A disc of defocus a module wide is undone far better on a finer grid than four pixels a module
    // (its transfer's zeros then fall between the samples that carry the code): the lens's discs alone
    // are tried once more on corners resampled finer.
    // Only corners that show something QR-like on the coarse grid already are resampled finer (the
    // finer grid is over twice the pixels, and the deblur there starts from the same test): looser here
    // than the deblur's own test, so that a code the coarse grid shows a little too faint or too soft
    // is still looked at.
    std::array<bool, 4> codeLike{};
    if (tuning.deblur) {
        QrDeblurTuning loose = tuning.deblurring;
        loose.minCodeDarkness *= 0.75;
        loose.maxCodeDarkness = 1.0 - (1.0 - loose.maxCodeDarkness) * 0.75;
        loose.minModuleContrast *= 0.75;
        for (std::size_t c = 0; c < patches.size(); ++c) {
            codeLike[c] = qrLikeRegion(patches[c].even, module, loose).has_value();
        }
    }
    if (tuning.deblur && tuning.finePixelsPerModule > tuning.pixelsPerModule &&
        !tuning.deblurring.focusDiskRadiiModules.empty() &&
        std::any_of(codeLike.begin(), codeLike.end(), [](bool b) { return b; })) {
        QrHardTuning fine = tuning;
        fine.pixelsPerModule = tuning.finePixelsPerModule;
        QrDeblurTuning discsOnly;
        discsOnly.motionLengthsModules.clear();
        discsOnly.focusSigmaModules.clear();
        discsOnly.smearFocusLengthsModules.clear();
        discsOnly.longMotionLengthsModules.clear();
        discsOnly.smearAngleOffsetsRad.clear();
        discsOnly.focusDiskRadiiModules = tuning.deblurring.focusDiskRadiiModules;
        discsOnly.focusDiskNoiseToSignal = tuning.deblurring.focusDiskNoiseToSignal;
        for (int corner = 0; corner < 4; ++corner) {
            if (!codeLike[static_cast<std::size_t>(corner)]) {
                continue;
            }
            const QrCornerPatch patch = qrCornerPatch(grey, corner, fine);
            if (auto found = inFlat(readQrDeblurred(patch.even, fine.pixelsPerModule, discsOnly), patch)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

bool qrLowResolution(cv::Size size, double belowPixels, const QrHardTuning& tuning) {
    const double module = tuning.moduleMm * std::min(size.width, size.height) / tuning.shortSideMm;
    return module > 0 && module < belowPixels;
}

} // namespace bubblescope::identity
