#pragma once
// QR codes anywhere on a sheet, with zxing-cpp.

#include "identity/qr_finder_scan.h"

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

namespace bubblescope::identity {

struct QrTuning {
    // Our forms print a 24 mm code of 29 to 33 modules (a module about 0.75 mm) within a little over a
    // third of the short side of A4 from one of the sheet's corners, whichever way the sheet lies. The
    // corners are searched first, at the flat sheet's own resolution: a few small patches cost a
    // fraction of a search over the whole sheet and keep the code's corners exact.
    double cornerShare = 0.36;
    double moduleMm = 0.75;
    double shortSideMm = 210.0;
    // A corner patch with at least twice this many pixels a module is reduced by a whole factor (a
    // cheap, exact box average) to about this many; zxing reads three pixels a module well.
    double cornerPixelsPerModule = 3.0;
    // A bilevel scan (thresholded by the scanner) is searched on an area-averaged copy of this long
    // side instead: zxing does not read its ragged modules at full size.
    int bilevelLongSide = 1200;
    // The whole image is searched only when no corner holds a code (a paper found wrong, a sheet of
    // another kind), with zxing's harder row scan, at no more than about this size: a whole factor
    // brings a larger image near it (a 20 mm code on A4 keeps about 5 px a module at 2000).
    int harderLongSide = 2000;
    // ... and at about this many pixels a module of our code's size: a search over the whole sheet
    // mostly finds nothing (a sheet of another kind), and zxing's cost grows with every pixel.
    double wholePixelsPerModule = 3.0;
    double wholeMinScale = 0.7;
    // The corner patches of a flat sheet (searched at its own size) are first scanned for three finder
    // patterns, and zxing searches only those that show them (none: every patch is searched). The scan
    // is made where our code has at least finderScanMinModule px a module: at fewer, a pattern is a few
    // pixels across and the scan's threshold and zxing's may part on a pixel. A corner the scan passes
    // over wrongly still has the whole image searched after it; the whole image is always searched.
    std::optional<FinderScanTuning> finderScan = FinderScanTuning{};
    double finderScanMinModule = 3.0;
    // ... and counts finder patterns no smaller than this share of our code's (a code that much smaller
    // is not ours, and is still found by the search of the whole image).
    double finderScanMinShare = 0.6;
};

struct QrReading {
    std::string text; // UTF-8
    // The symbol's own corners (its top-left, top-right, bottom-right, bottom-left finder corners as
    // printed), in pixels of the searched image: they show which way the code, and so the sheet, is turned.
    std::array<cv::Point2f, 4> corners;
    bool mirrored = false; // zxing read the symbol as its mirror image
    cv::Point2f centre() const;
};

// One zxing pass over a continuous or strided CV_8UC1 image, corners multiplied by scaleBack. The
// local-average binarizer suits an evenly lit patch; the default hybrid one a whole sheet.
std::optional<QrReading> decodeQrOnce(const cv::Mat& grey, bool tryHarder, float scaleBack = 1.0f,
                                      bool localAverage = false);

// The image as CV_8UC1 (BGR and BGRA converted); empty for an empty or not 8-bit image.
cv::Mat qrGrey(const cv::Mat& image);

// The square of `share` times the short side in one corner of an image of `size`, clipped to it. The
// corners are numbered in the order they are searched: 0 top right (the sheet upright), 1 bottom left
// (half a turn), 2 top left and 3 bottom right (quarter turns).
cv::Rect qrCornerBox(cv::Size size, int corner, double share);

// Whether the sheet is a scan thresholded by the scanner (nearly nothing but two grey levels in its
// top right corner box), as a PNG or TIFF stores a 1-bit scan.
bool qrBilevelSheet(const cv::Mat& image, double cornerShare = 0.36);

// `image` is CV_8UC1 (BGR and BGRA are converted). The four corner boxes are searched first, top right
// first (a bilevel scan instead on its reduced copy; each box only where it shows finder patterns), then
// the whole image with the harder scan.
// Corners in pixels of `image`; none when no QR code is found.
std::optional<QrReading> readQrCode(const cv::Mat& image, const QrTuning& tuning = {});

} // namespace bubblescope::identity
