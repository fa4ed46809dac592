/*
 * Looks work up by an image's buffer address and shape, so a copy with equal pixels misses; flat
 * sheets are evicted down to two, decoded images are kept.
 */
#include "bubblescope/sheet/sheet_read_cache.h"

namespace bubblescope {

SheetReadCache::Key SheetReadCache::keyOf(const cv::Mat& image) {
    return {image.data, image.cols, image.rows, image.step[0]};
}

FlatSheetWork& SheetReadCache::flat(const cv::Mat& flat) {
    const Key key = keyOf(flat);
    if (const auto at = flats_.find(key); at != flats_.end()) {
        return *at->second;
    }
    // The latest but the first make room.
    std::erase_if(flats_, [&](const auto& entry) { return entry.first != first_; });
    // Set once, so the first sheet survives each eviction: after A, B, C, only A and C remain.
    if (!first_) {
        first_ = key;
    }
    return *flats_.emplace(key, std::make_unique<FlatSheetWork>(flat)).first->second;
}

const std::optional<identity::QrReading>&
SheetReadCache::qrOnSource(const cv::Mat& source, const std::function<std::optional<identity::QrReading>()>& search) {
    const Key key = keyOf(source);
    if (const auto at = sources_.find(key); at != sources_.end()) {
        return at->second.second;
    }
    // A search that finds nothing is stored too, so it is not repeated.
    return sources_.try_emplace(key, source, search()).first->second.second;
}

} // namespace bubblescope
