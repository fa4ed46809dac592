#pragma once
// A cheap look for a QR code's three finder patterns before zxing's search of an image.

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope::identity {

struct FinderScanTuning {
    // The rows are thresholded as zxing's hybrid binarizer does it: a black point per block of this
    // many pixels square, averaged over 5 x 5 blocks; a block whose grey spans less than minRange is
    // flat (paper, or the inside of a large dark area) and takes its neighbours' black point.
    int block = 8;
    int minRange = 24;
    // zxing looks for finder patterns on every rowStep-th row from rowStep - 1 on; so does the scan.
    int rowStep = 3;
    // A run of ink, paper, ink, paper, ink across a pattern's centre: the centre run at least twice
    // each outer one and no shorter than the paper runs (zxing's own first test), and neighbouring runs
    // paired up to 2, 4, 4 and 2 modules (what a threshold moves between ink and paper stays in a pair),
    // each pair within pairTolerance modules plus slackPixels. Down the centre the outer runs only have
    // to be there (blur or a neighbouring module may join them to more ink): the three inner ones are
    // held to the same test, give or take slackPixels. Looser than zxing's own tests.
    double pairTolerance = 0.6;
    int slackPixels = 1;
    // Across, each ink run is also within barTolerance of the module the ink runs give together (plus
    // half a pixel and the slack), and the paper runs within a module of each other: a ring's thin line
    // around a broad letter is not a pattern's.
    double barTolerance = 0.75;
    // Patterns narrower than this are not counted (a caller that knows the size of the code it looks
    // for leaves out what is far smaller).
    int minPatternPixels = 7;
    // No run of a pattern is followed further than this factor of its size across.
    double maxAspect = 2.0;
    // Across and down a pattern's centre the centre runs, and the three inner runs together, are within
    // this factor plus slackPixels of each other.
    double perpendicularRatio = 1.4;
    // Three patterns make a code where they are of about one size (within this factor), one of them at
    // the corner of two legs at least tripleMinLeg of the smallest pattern long (a code's legs are at
    // least twice as long as its patterns are wide), within tripleLegRatio of each other, at an angle
    // whose cosine is at most tripleMaxCos (a right angle, give or take a tilted photo's perspective).
    double tripleSizeRatio = 2.0;
    double tripleMinLeg = 1.4;
    double tripleLegRatio = 2.0;
    double tripleMaxCos = 0.5;
};

// Whether `grey` (CV_8UC1, a view is fine) holds three separate places that pass for QR finder patterns
// (across and down) and lie as a code's three do: without them zxing's search of
// the same image finds no code, and is not worth its cost. An image too small for block thresholds
// always passes.
bool mayHoldQrCode(const cv::Mat& grey, const FinderScanTuning& tuning = {});

struct FinderPattern {
    cv::Point2f centre;
    float size; // its width in pixels, about seven modules
};

// Every place of `grey` (CV_8UC1) that passes for a finder pattern, across and down, in the order
// the rows find them. Empty for an image too small for block thresholds.
std::vector<FinderPattern> findFinderPatterns(const cv::Mat& grey, const FinderScanTuning& tuning = {});

} // namespace bubblescope::identity
