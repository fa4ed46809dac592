#pragma once
// Per-format decoders behind decodeMemory. Each returns a DecodeResult whose pixels are still in the
// stored orientation; decodeMemory applies the orientation afterwards.

#include "imageio/image_io.h"

namespace imageio::detail {

DecodeResult decodeJpeg(std::span<const std::uint8_t> bytes, const DecodeOptions& options);
DecodeResult decodePng(std::span<const std::uint8_t> bytes, const DecodeOptions& options);
DecodeResult decodeWebp(std::span<const std::uint8_t> bytes, const DecodeOptions& options);
DecodeResult decodeTiff(std::span<const std::uint8_t> bytes, const DecodeOptions& options);
DecodeResult decodeBmp(std::span<const std::uint8_t> bytes, const DecodeOptions& options);

int tiffPageCount(std::span<const std::uint8_t> bytes);

std::optional<ImageInfo> probeJpeg(std::span<const std::uint8_t> bytes);
std::optional<ImageInfo> probePng(std::span<const std::uint8_t> bytes);
std::optional<ImageInfo> probeWebp(std::span<const std::uint8_t> bytes);
std::optional<ImageInfo> probeTiff(std::span<const std::uint8_t> bytes);
std::optional<ImageInfo> probeBmp(std::span<const std::uint8_t> bytes);
std::optional<ImageInfo> probeGif(std::span<const std::uint8_t> bytes);

// EXIF orientation (1..8) from a JPEG's APP1 segment; 1 when absent or unreadable.
int jpegExifOrientation(std::span<const std::uint8_t> bytes);

DecodeResult failure(DecodeError error, std::string message);

// True for a libjpeg warning that says the scan data is damaged or cut short.
bool jpegWarningMeansDamagedData(const std::string& warning);
// A failure when the header's size is empty (corrupt) or above the limit (tooLarge); none when fine.
std::optional<DecodeResult> sizeFailure(std::int64_t width, std::int64_t height, const DecodeOptions& options,
                                        const char* format);

}  // namespace imageio::detail
