#include "bubblescope/grids/answer_layout.h"

#include <algorithm>
#include <cmath>

namespace bubblescope {
namespace {

// Two blocks belong to one band when their vertical extents overlap by half of the shorter one.
bool sameBand(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float overlap = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return overlap >= 0.5f * std::min(a.height, b.height);
}

std::vector<int> readingOrder(const std::vector<BubbleGrid>& grids, std::vector<int> blocks) {
    std::sort(blocks.begin(), blocks.end(),
              [&](int a, int b) { return grids[a].bounds().y < grids[b].bounds().y; });
    std::vector<std::vector<int>> bands;
    std::vector<cv::Rect2f> bandBounds;
    for (int g : blocks) {
        const cv::Rect2f r = grids[g].bounds();
        bool placed = false;
        for (std::size_t i = 0; i < bands.size() && !placed; ++i) {
            if (sameBand(bandBounds[i], r)) {
                bands[i].push_back(g);
                bandBounds[i] |= r;
                placed = true;
            }
        }
        if (!placed) {
            bands.push_back({g});
            bandBounds.push_back(r);
        }
    }
    std::vector<int> order;
    for (auto& band : bands) {
        // Within a band, blocks that share their columns (a block cut in two by a lost row) form one
        // column read top to bottom; columns run left to right.
        std::vector<std::vector<int>> columns;
        std::vector<cv::Rect2f> columnBounds;
        for (int g : band) {
            const cv::Rect2f r = grids[g].bounds();
            bool placed = false;
            for (std::size_t i = 0; i < columns.size() && !placed; ++i) {
                const float overlap = std::min(r.x + r.width, columnBounds[i].x + columnBounds[i].width) -
                                      std::max(r.x, columnBounds[i].x);
                if (overlap >= 0.5f * std::min(r.width, columnBounds[i].width)) {
                    columns[i].push_back(g);
                    columnBounds[i] |= r;
                    placed = true;
                }
            }
            if (!placed) {
                columns.push_back({g});
                columnBounds.push_back(r);
            }
        }
        std::vector<std::size_t> byX(columns.size());
        for (std::size_t i = 0; i < byX.size(); ++i) {
            byX[i] = i;
        }
        std::sort(byX.begin(), byX.end(),
                  [&](std::size_t a, std::size_t b) { return columnBounds[a].x < columnBounds[b].x; });
        for (std::size_t i : byX) {
            std::sort(columns[i].begin(), columns[i].end(),
                      [&](int a, int b) { return grids[a].bounds().y < grids[b].bounds().y; });
            order.insert(order.end(), columns[i].begin(), columns[i].end());
        }
    }
    return order;
}

} // namespace

AnswerLayout layOutAnswers(const std::vector<BubbleGrid>& grids, int questionCount, int choiceCount,
                           const GridTuning& tuning) {
    AnswerLayout layout;
    std::vector<int> tall, single;
    for (std::size_t i = 0; i < grids.size(); ++i) {
        if (grids[i].cols == choiceCount) {
            (grids[i].rows >= 2 ? tall : single).push_back(static_cast<int>(i));
        }
    }
    std::vector<int> blocks = tall.empty() ? single : tall;
    if (blocks.size() > 1) {
        // Weight by rows so that one stray block does not set the typical bubble size.
        std::vector<float> sizes;
        for (int g : blocks) {
            sizes.insert(sizes.end(), static_cast<std::size_t>(grids[g].rows), grids[g].diameter);
        }
        std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2),
                         sizes.end());
        const float typical = sizes[sizes.size() / 2];
        std::erase_if(blocks, [&](int g) {
            return std::max(grids[g].diameter, typical) > 1.35f * std::min(grids[g].diameter, typical);
        });
    }
    if (blocks.size() > 1) {
        std::vector<float> pitches;
        for (int g : blocks) {
            if (grids[g].rowPitch > 0) {
                pitches.insert(pitches.end(), static_cast<std::size_t>(grids[g].rows), grids[g].rowPitch);
            }
        }
        if (!pitches.empty()) {
            std::nth_element(pitches.begin(),
                             pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2), pitches.end());
            const float typical = pitches[pitches.size() / 2];
            const auto ratio = static_cast<float>(tuning.maxBlockRowPitchRatio);
            std::erase_if(blocks, [&](int g) {
                const float pitch = grids[g].rowPitch;
                return pitch > 0 && std::max(pitch, typical) > ratio * std::min(pitch, typical);
            });
        }
    }
    int remaining = std::max(0, questionCount);
    for (int g : readingOrder(grids, blocks)) {
        if (remaining == 0) {
            break;
        }
        const int take = std::min(remaining, grids[g].rows);
        layout.blocks.push_back(g);
        layout.blockQuestionCounts.push_back(take);
        for (int r = 0; r < take; ++r) {
            layout.questions.push_back({g, r});
        }
        remaining -= take;
    }
    layout.questions.resize(static_cast<std::size_t>(std::max(0, questionCount)), QuestionSlot{});
    return layout;
}

bool answerGridsLookBroken(const std::vector<BubbleGrid>& grids, const AnswerLayout& layout,
                           int choiceCount) {
    if (layout.blocks.empty()) {
        return false;
    }
    for (int block : layout.blocks) {
        if (grids[static_cast<std::size_t>(block)].tookPieces) {
            return true;
        }
    }
    float top = 0, bottom = 0, diameter = 0;
    int taken = 0;
    for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
        const cv::Rect2f r = grids[layout.blocks[i]].bounds();
        top = i == 0 ? r.y : std::min(top, r.y);
        bottom = i == 0 ? r.y + r.height : std::max(bottom, r.y + r.height);
        diameter += grids[layout.blocks[i]].diameter / static_cast<float>(layout.blocks.size());
        taken += layout.blockQuestionCounts[i];
    }
    int fragmentRows = 0;
    for (std::size_t g = 0; g < grids.size(); ++g) {
        const BubbleGrid& grid = grids[g];
        const cv::Rect2f r = grid.bounds();
        const bool sameBubbles =
            std::max(grid.diameter, diameter) <= 1.35f * std::min(grid.diameter, diameter);
        // Another grid of the same bubbles lying over an answer block: the block was assembled from rows
        // of two different lattices, and its numbering cannot be trusted.
        for (int block : layout.blocks) {
            if (static_cast<int>(g) == block || !sameBubbles || grid.rows < 2 || grid.cols < 2) {
                continue;
            }
            const cv::Rect2f other = grids[static_cast<std::size_t>(block)].bounds();
            if ((r & other).area() > 0.2f * std::min(r.area(), other.area())) {
                return true;
            }
        }
        if (grid.cols >= 2 && grid.cols < choiceCount && sameBubbles && r.y < bottom &&
            r.y + r.height > top) {
            fragmentRows += grid.rows;
            // A piece right above or below a block, in its columns, is rows the block lost: every
            // question after them would be numbered wrong.
            for (int block : layout.blocks) {
                const BubbleGrid& b = grids[static_cast<std::size_t>(block)];
                const cv::Rect2f other = b.bounds();
                const float across = std::min(r.x + r.width, other.x + other.width) - std::max(r.x, other.x);
                const float gap = std::max(r.y - (other.y + other.height), other.y - (r.y + r.height));
                const float step = b.rowPitch > 0 ? b.rowPitch : 1.5f * b.diameter;
                if (across >= 0.5f * std::min(r.width, other.width) && gap <= 1.5f * step) {
                    return true;
                }
            }
        }
    }
    return fragmentRows >= std::max(4, taken / 5);
}

} // namespace bubblescope
