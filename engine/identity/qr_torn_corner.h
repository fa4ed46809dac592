#pragma once
// A QR code that lost one finder pattern (a torn or cut sheet corner, a staple, a blot) still holds its
// data: zxing cannot locate a code with two patterns, but the third lies where the other two say, and
// the code's own error correction makes up for the modules lost with it. The missing pattern is drawn
// back in at each place the two found ones allow, and zxing tries again.

#include "identity/qr_finder_scan.h"
#include "identity/qr_reading.h"

#include <opencv2/core.hpp>
#include <optional>

namespace bubblescope::identity {

struct QrTornTuning {
    // Two patterns belong to one code when their sizes are within this factor of each other and
    // they lie as two of a code of this many modules a side (versions 1 to 6) do.
    double sizeRatio = 1.5;
    int minModules = 21;
    int maxModules = 41;
    // Places drawn in and searched at most (a patch holds rings and letters that pass for patterns).
    int maxTries = 24;
    // Patterns far from our code's size are another code's or none (a sheet of another form pays
    // for no search): where the expected width in pixels is known (above 0), only patterns within
    // these shares of it are paired.
    double expectedPatternPx = 0;
    double minPatternShare = 0.6;
    double maxPatternShare = 1.6;
    FinderScanTuning finders;
};

// `grey` is CV_8UC1 and holds the code (a corner patch of a sheet). Corners in its pixels.
std::optional<QrReading> readQrWithFinderRestored(const cv::Mat& grey, const QrTornTuning& tuning = {});

// The same in each corner of a flat sheet (CV_8UC1, or BGR/BGRA), in the order the ordinary search
// takes them, for patterns of our code's size (its module `moduleMm` on a sheet whose short side is
// `shortSideMm`); corners in pixels of `flat`. Only for a sheet on which no code was read otherwise.
struct QrTornSheet {
    double cornerShare = 0.36;
    double moduleMm = 0.75;
    double shortSideMm = 210.0;
};
std::optional<QrReading> readTornQrCode(const cv::Mat& flat, const QrTornSheet& sheet = {},
                                        QrTornTuning tuning = {});

} // namespace bubblescope::identity
