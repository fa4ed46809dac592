#pragma once
// A last, harder look for our QR code in the corners of a flat photographed sheet: blur, JPEG blocks,
// a shadow across the code or a code only three pixels a module wide defeat zxing's own binarizers.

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
    // The patch searched in each corner, as a share of the short side (our forms print the code within it from one corner).
    double cornerShare = 0.36;
};

// Only for a flat sheet on which the ordinary searches found nothing. Each corner patch is evened out
// (divided by its paper's brightness) and sharpened before zxing's local binarizer sees it; corners
// are returned in pixels of `flat`. Bounded: four corners, a few binarizations each.
std::optional<QrReading> readQrCodeHarder(const cv::Mat& flat, const QrHardTuning& tuning = {});

} // namespace bubblescope::identity
