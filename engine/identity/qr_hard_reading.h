#pragma once
// A last, harder look for our QR code in the corners of a flat photographed sheet: blur, JPEG blocks,
// a shadow across the code or a code only three pixels a module wide defeat zxing's own binarizers.

#include "identity/qr_deblur.h"
#include "identity/qr_reading.h"

#include <opencv2/core.hpp>
#include <optional>

namespace bubblescope::identity {

struct QrHardTuning {
    // Our forms print a 24 mm code of 29 to 33 modules: a module is about 0.75 mm on paper.
    double moduleMm = 0.75;
    // The corner patch is resampled to about this many pixels a module: enough for zxing's finder
    // search once sharpened (on photos 4 read as many codes as 6 or 8, in a third of the time).
    double pixelsPerModule = 4.0;
    // Unsharp-mask strength (the sharpened patch is (1 + s) * patch - s * blurred).
    double sharpening = 2.0;
    // The short side of the flat sheet in millimetres (A4 portrait or landscape).
    double shortSideMm = 210.0;
    // The patch searched in each corner, as a share of the short side (our forms print the code within it
    // from one corner).
    double cornerShare = 0.36;
    // Last of all, where a corner shows a QR-like region, its blur is estimated and undone.
    bool deblur = true;
    // ... and where that reads nothing either, the discs of defocus once more at this many pixels a
    // module.
    double finePixelsPerModule = 6.0;
    QrDeblurTuning deblurring;
};

// One corner of the flat sheet as the harder look sees it: resampled to the tuning's pixels a module
// and divided by its paper's brightness (CV_32F, paper near 255).
struct QrCornerPatch {
    cv::Mat even;
    double scale = 1; // patch pixels per flat pixel
    cv::Point origin; // the patch's top-left corner in the flat sheet
    cv::Point2f toFlat(cv::Point2f p) const;
};

// The corner patches in the order they are searched: top right (upright), bottom left (half turn),
// top left and bottom right (quarter turns). `grey` is CV_8UC1.
QrCornerPatch qrCornerPatch(const cv::Mat& grey, int corner, const QrHardTuning& tuning);

// Only for a flat sheet on which the ordinary searches found nothing. Each corner patch is evened out
// (divided by its paper's brightness) and sharpened before zxing's local binarizer sees it; corners
// are returned in pixels of `flat`. Where that reads nothing, the corners that show a QR-like region
// are deblurred and read again. Bounded: four corners, a few binarizations and filters each.
std::optional<QrReading> readQrCodeHarder(const cv::Mat& flat, const QrHardTuning& tuning = {});

// Whether our code on a flat sheet of `size` prints at under `belowPixels` pixels a module (a 100-dpi
// scan, a far photo): there zxing misses the ragged modules of a 1-bit scan, and the harder look is
// worth its cost on such a scan too (it is cheap on so small a sheet).
bool qrLowResolution(cv::Size size, double belowPixels = 3.5, const QrHardTuning& tuning = {});

} // namespace bubblescope::identity
