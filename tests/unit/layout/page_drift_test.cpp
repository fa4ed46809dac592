#include "bubblescope/layout/page_drift.h"

#include <gtest/gtest.h>

using bubblescope::BlockDrift;
using bubblescope::slidesFollowOneStretch;

namespace {

// Ten blocks of a 100-question sheet in two columns of five (centres in flat pixels); pitches of
// 60 px along a row and 32 px down the rows, like a photocopied answer sheet's.
std::vector<BlockDrift> blocksSliding(const std::function<cv::Point2f(cv::Point2f)>& slideAt) {
    std::vector<BlockDrift> blocks;
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 5; ++row) {
            const cv::Point2f at(300.0f + 320.0f * column, 500.0f + 330.0f * row);
            blocks.push_back({at, slideAt(at), {60, 0}, {0, 32}});
        }
    }
    return blocks;
}

TEST(PageDrift, AStretchedPageIsOneStretchAndABlockAPitchOverIsNot) {
    // The print grows longer down the page: 1 px at the top block, 14 px (0.44 of a row) at the
    // bottom one, and a little wider to the right.
    const auto stretch = [](cv::Point2f at) {
        return cv::Point2f(1.0f + 0.01f * (at.x - 300.0f), 1.0f + 0.01f * (at.y - 500.0f));
    };
    EXPECT_TRUE(slidesFollowOneStretch(blocksSliding(stretch), 0.25));

    struct Case {
        const char* name;
        std::size_t block;
        cv::Point2f extra; // added to that block's slide
        bool smooth;
    };
    const Case cases[] = {
        {"a block a row over", 7, {0, -32}, false},
        {"a block a column over", 2, {60, 0}, false},
        {"a block a row over at the bottom corner", 9, {0, 32}, false},
        {"a block a few pixels off", 4, {3, -3}, true},
    };
    for (const Case& c : cases) {
        std::vector<BlockDrift> blocks = blocksSliding(stretch);
        blocks[c.block].slide += c.extra;
        EXPECT_EQ(slidesFollowOneStretch(blocks, 0.25), c.smooth) << c.name;
    }
}

TEST(PageDrift, TooFewBlocksSayNothing) {
    std::vector<BlockDrift> blocks = blocksSliding([](cv::Point2f) { return cv::Point2f(0, 0); });
    blocks.resize(bubblescope::kMinDriftBlocks - 1);
    EXPECT_FALSE(slidesFollowOneStretch(blocks, 0.25)) << "any few blocks fit some stretch exactly";
    blocks = blocksSliding([](cv::Point2f) { return cv::Point2f(0, 0); });
    blocks.resize(bubblescope::kMinDriftBlocks);
    EXPECT_TRUE(slidesFollowOneStretch(blocks, 0.25));
}

} // namespace
