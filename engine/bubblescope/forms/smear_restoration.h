#pragma once
// A photo taken with a moving hand smears every mark along one line. A filled bubble's smear is
// longer than a bubble and paler than a fill, so it passes for no clearly filled mark at all, though
// its centre still lies on the bubble's. Where the answer area shows such a smear, the flat sheet is
// restored (a Wiener filter with the smear's line) for each likely length in turn, so that the fills
// can be judged as on a sharp photo.

#include <functional>
#include <opencv2/core.hpp>

namespace bubblescope {

// The smear over `area` of `flatGrey` (CV_8UC1): its direction from the gradients of the print there,
// then each length of a few shares of `diameter` (the printed bubble's, pixels) tried in turn, the
// whole sheet restored under it and handed to `use` (CV_8UC1, the size of `flatGrey`) until `use`
// returns true. False, with `use` never called, where the area shows no smear along one direction
// (a sharp or evenly blurred photo).
bool tryUnsmeared(const cv::Mat& flatGrey, cv::Rect area, float diameter,
                  const std::function<bool(const cv::Mat& restored)>& use);

} // namespace bubblescope
