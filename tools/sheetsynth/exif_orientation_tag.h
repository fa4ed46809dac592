#pragma once
// Phones often store a photo sideways and record how to turn it in the EXIF orientation tag.
// These helpers make such a file: the pixels stored turned, the tag saying how to undo it.

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace sheetsynth {

// The stored pixels for an upright image that a viewer shows after applying `orientation`
// (1 upright, 3 turned 180°, 6 shown turned 90° clockwise, 8 shown turned 90° counter-clockwise).
cv::Mat storedForOrientation(const cv::Mat& upright, int orientation);

// Inserts an APP1 "Exif" segment holding only the orientation tag right after the JPEG's SOI
// marker. False when `jpeg` does not start with SOI.
bool insertExifOrientation(std::vector<std::uint8_t>& jpeg, int orientation);

} // namespace sheetsynth
