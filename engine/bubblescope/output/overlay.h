#pragma once
// The overlay: the flat sheet with every answer bubble circled by state and every grid outlined, as a
// BGR picture or drawn straight on the planes of a 4:2:0 JPEG: there the flat grey sheet becomes the
// luma plane as it is, and only the coloured marks touch the chroma planes, so the overlay costs no
// colour conversion before its encode.

#include "bubblescope/marks/marks.h"
#include "imageio/image_io.h"

namespace bubblescope {

// The flat sheet with every answer bubble circled by state and every grid outlined (BGR).
cv::Mat drawOverlay(const cv::Mat& flat, const AnswerReading& reading);

// `size` scaled down, keeping its proportion, so that its long side is at most `maxLongSide` (0: as
// it is). The output images are brought to this size for looking at.
cv::Size shownSize(cv::Size size, int maxLongSide);

// `flatGrey` is CV_8UC1. The same circles and outlines, in the same colours, as drawOverlay; with
// `maxLongSide` > 0 the picture is reduced to that long side (the marks keep their places on it).
imageio::YccPlanes drawOverlayPlanes(const cv::Mat& flatGrey, const AnswerReading& reading,
                                     int maxLongSide = 0);

// The ring cv::circle draws (8-connected line), by stamping `stamp`: that ring drawn once, centred in a
// square of side 2 * (radius + thickness) + 1 (an empty stamp draws the circle itself). Clipped to
// `image`; `colour` as many channels as the image has.
void drawRing(cv::Mat& image, cv::Point centre, int radius, int thickness, const cv::Scalar& colour,
              const cv::Mat& stamp = {});

} // namespace bubblescope
