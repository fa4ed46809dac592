#pragma once
// How the blocks of a known layout slid from where the page's outline put them. A photocopy or a
// damp sheet stretches the print a little, and the slides then grow smoothly across the page (a
// few pixels at the top, a third of a pitch at the bottom). A block that landed a column or a row
// over breaks that smoothness by a whole pitch. So a page whose slides all follow one affine
// stretch, within a small share of a pitch, has every block on its own bubbles.

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope {

struct BlockDrift {
    cv::Point2f at;    // the block's centre on the flat page
    cv::Point2f slide; // how far it slid from where the outline put it
    cv::Point2f along, across; // its pitches ((0, 0) where it has none)
};

// Blocks needed before a smooth stretch says anything: an affine map has three numbers per axis, and
// fits any three blocks exactly.
inline constexpr std::size_t kMinDriftBlocks = 6;

// True when there are at least kMinDriftBlocks blocks and every block's slide differs from the
// affine stretch that fits them all best by at most `share` of each of its pitches.
bool slidesFollowOneStretch(const std::vector<BlockDrift>& blocks, double share);

} // namespace bubblescope
