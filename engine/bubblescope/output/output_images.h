#pragma once
// The JPEG files a read leaves in the output folder: the preview, the flat sheet and the overlay, each
// under a name no concurrent run can take.

#include "bubblescope/engine_options.h"
#include "bubblescope/marks/marks.h"
#include "imageio/image_io.h"

#include <opencv2/core.hpp>
#include <string>

namespace bubblescope {

struct Written {
    std::string path;
    std::string error; // a Turkish message when nothing was written
};

// `image` as a JPEG file "<prefix>_<unique>.jpg" in `dir`; a half-written file is removed.
Written writeImage(const std::string& dir, const std::string& prefix, const cv::Mat& image, int quality);
Written writeImage(const std::string& dir, const std::string& prefix, const imageio::YccPlanes& image,
                   int quality);

// Removes an image written earlier in a run that then failed: an answer that names no file must leave
// none behind, since nothing would ever refer to it.
void removeWritten(const Written& written);

// What a user is told when an image could not be written: a full disk by name, anything else plainly.
std::string imageWriteFailure(const std::string& path, int errorNumber);

// `image` brought down to `longSide` for looking at (bilinear: a reduction of at most about 1.6 needs
// no area averaging, which costs several times as much at a fractional factor).
cv::Mat shownCopy(const cv::Mat& image, int longSide);

// The overlay of `flat` as "bubblescope_overlay_<unique>.jpg". A grey flat sheet's overlay is drawn on
// the planes its JPEG stores, which spares the colour conversion of a BGR copy and most of the
// encoder's work.
Written writeOverlay(const std::string& dir, const cv::Mat& flat, const AnswerReading& reading,
                     const EngineOptions& options);

} // namespace bubblescope
