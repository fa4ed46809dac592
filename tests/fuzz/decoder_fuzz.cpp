// Any bytes into the shared decoder: it must refuse or decode, never crash, read out of bounds or
// allocate beyond its pixel limit.
#include "imageio/image_io.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

// Small, so that a header claiming a large image is refused quickly and the run stays fast.
constexpr std::int64_t kFuzzMaxPixels = 4'000'000;

void check(const imageio::DecodeResult& result) {
    if (!result) {
        return;
    }
    const cv::Mat& pixels = result.image->pixels;
    if (pixels.empty() || static_cast<std::int64_t>(pixels.total()) > kFuzzMaxPixels ||
        (pixels.channels() != 1 && pixels.channels() != 3)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)imageio::probeMemory(bytes);
    const int pages = imageio::pageCount(bytes);
    for (const bool grey : {false, true}) {
        imageio::DecodeOptions options;
        options.grey = grey;
        options.maxPixels = kFuzzMaxPixels;
        check(imageio::decodeMemory(bytes, options));
        options.maxScaleDenominator = 8;
        options.minLongSide = 64;
        options.page = pages > 1 ? 1 : 0;
        check(imageio::decodeMemory(bytes, options));
    }
    return 0;
}
