#pragma once
// Builds camera-style JPEG files for tests: the same bytes with an EXIF orientation tag.

#include <cstdint>
#include <vector>

namespace test_support {

// The JPEG with an APP1 EXIF segment (little-endian TIFF, one IFD entry: orientation 1..8)
// inserted right after its SOI marker, as phone cameras store a turned picture.
std::vector<std::uint8_t> withExifOrientation(std::vector<std::uint8_t> jpeg, int orientation);

} // namespace test_support
