#pragma once
// The four printed markers of a form (OMRChecker's CropOnMarkers): the marker's picture matched in
// each quarter of the page, at the size the template gives it and a little larger and smaller (a
// printer's margins, a photo's perspective).

#include "bubblescope/paper/paper.h"

#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <variant>

namespace bubblescope {

// The markers' centres on `page` (grey), top-left, top-right, bottom-right, bottom-left, or a Turkish
// message: the picture does not decode, or a quarter shows no marker clearly.
std::variant<Quad, std::string> findPageMarkers(const cv::Mat& page, const std::string& markerPicture,
                                                double pageToMarkerWidth);

} // namespace bubblescope
