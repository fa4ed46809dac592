#include "bubblescope/grids/answer_layout.h"

#include "bubblescope/grids/column_glyphs.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace bubblescope {
namespace {

// Two blocks belong to one band when their vertical extents overlap by half of the shorter one.
bool sameBand(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float overlap = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return overlap >= 0.5f * std::min(a.height, b.height);
}

bool sameColumn(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float overlap = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    return overlap >= 0.5f * std::min(a.width, b.width);
}

// Blocks grouped by `together` (any member of a group), each group's bounds alongside.
template <typename Together>
std::vector<std::vector<int>> groupBlocks(const std::vector<BubbleGrid>& grids, const std::vector<int>& blocks,
                                          std::vector<cv::Rect2f>& bounds, Together together) {
    std::vector<std::vector<int>> groups;
    bounds.clear();
    for (int g : blocks) {
        const cv::Rect2f r = grids[g].bounds();
        bool placed = false;
        for (std::size_t i = 0; i < groups.size() && !placed; ++i) {
            if (together(bounds[i], r)) {
                groups[i].push_back(g);
                bounds[i] |= r;
                placed = true;
            }
        }
        if (!placed) {
            groups.push_back({g});
            bounds.push_back(r);
        }
    }
    return groups;
}

// Groups by `together`, left to right, each read top to bottom.
template <typename Together>
std::vector<int> columnsLeftToRight(const std::vector<BubbleGrid>& grids, const std::vector<int>& blocks,
                                    Together together) {
    std::vector<cv::Rect2f> bounds;
    std::vector<std::vector<int>> columns = groupBlocks(grids, blocks, bounds, together);
    std::vector<std::size_t> byX(columns.size());
    for (std::size_t i = 0; i < byX.size(); ++i) {
        byX[i] = i;
    }
    std::sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) { return bounds[a].x < bounds[b].x; });
    std::vector<int> order;
    for (std::size_t i : byX) {
        std::sort(columns[i].begin(), columns[i].end(),
                  [&](int a, int b) { return grids[a].bounds().y < grids[b].bounds().y; });
        order.insert(order.end(), columns[i].begin(), columns[i].end());
    }
    return order;
}

struct BlockOrder {
    std::vector<int> blocks;
    bool uncertain = false;
};

BlockOrder readingOrder(const std::vector<BubbleGrid>& grids, std::vector<int> blocks) {
    std::sort(blocks.begin(), blocks.end(),
              [&](int a, int b) { return grids[a].bounds().y < grids[b].bounds().y; });
    std::vector<cv::Rect2f> bandBounds;
    const std::vector<std::vector<int>> bands = groupBlocks(grids, blocks, bandBounds, sameBand);
    BlockOrder out;
    // Within a band, blocks that share their columns (a block cut in two by a lost row) form one column
    // read top to bottom; columns run left to right.
    for (const auto& band : bands) {
        const std::vector<int> order = columnsLeftToRight(grids, band, sameColumn);
        out.blocks.insert(out.blocks.end(), order.begin(), order.end());
    }
    // Bands of as many blocks each read one after the other. Where they differ, the form may number
    // its questions down whole columns of blocks instead (1-35 down the first column, then 36-50), or
    // band after band (a last band one block short), and nothing on the grids tells which: the
    // numbering is a guess. A lower band that leaves the first column empty (a block centred under
    // the others) is read down the columns; otherwise band after band.
    for (std::size_t i = 1; i < bands.size(); ++i) {
        if (bands[i].size() != bands[0].size()) {
            out.uncertain = true;
        }
    }
    if (out.uncertain) {
        std::vector<cv::Rect2f> columnBounds;
        const auto columns = groupBlocks(grids, blocks, columnBounds, sameColumn);
        float firstColumnRight = columnBounds.empty() ? 0.0f : columnBounds[0].x + columnBounds[0].width;
        for (const auto& c : columnBounds) {
            firstColumnRight = std::min(firstColumnRight, c.x + c.width);
        }
        const bool firstColumnSkipped = std::any_of(bandBounds.begin() + 1, bandBounds.end(), [&](const cv::Rect2f& b) {
            return b.x >= firstColumnRight;
        });
        if (firstColumnSkipped && columns.size() > 1) {
            out.blocks = columnsLeftToRight(grids, blocks, sameColumn);
        }
    }
    return out;
}

} // namespace

AnswerLayout layOutAnswers(const std::vector<BubbleGrid>& grids, int questionCount, int choiceCount,
                           const GridTuning& tuning, const std::vector<char>& notAnswers) {
    AnswerLayout layout;
    std::vector<int> tall, single;
    for (std::size_t i = 0; i < grids.size(); ++i) {
        if (grids[i].cols == choiceCount && (i >= notAnswers.size() || !notAnswers[i])) {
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
    // A block of a few rows, far shorter than the others, where the others hold every question: a
    // printed marking example ("correct and wrong ways to mark") or a spare row, no questions. Taken
    // in reading order it would number every later question wrong. Whether it was questions after all
    // (a short first block on a form printing more rows than the exam asks) cannot be told: where it
    // stood before the blocks read, the numbering is a guess.
    std::vector<int> shortBlocks;
    if (blocks.size() > 1) {
        std::vector<int> rows;
        for (int g : blocks) {
            rows.push_back(grids[g].rows);
        }
        std::nth_element(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rows.size() / 2), rows.end());
        const int typical = rows[rows.size() / 2];
        int others = 0;
        for (int g : blocks) {
            const bool isShort = grids[g].rows <= tuning.maxExampleRows && 2 * grids[g].rows < typical;
            (isShort ? shortBlocks.push_back(g) : void(others += grids[g].rows));
        }
        if (others < questionCount) {
            shortBlocks.clear();
        }
    }
    const std::vector<int> allBlocks = blocks;
    std::erase_if(blocks, [&](int g) { return std::find(shortBlocks.begin(), shortBlocks.end(), g) != shortBlocks.end(); });
    int remaining = std::max(0, questionCount);
    const BlockOrder order = readingOrder(grids, blocks);
    layout.numberingUncertain = order.uncertain;
    if (!shortBlocks.empty()) {
        // Where the short blocks would have stood among all of them, read as they are read.
        const std::vector<int> withShort = readingOrder(grids, allBlocks).blocks;
        int before = 0;
        for (int g : withShort) {
            if (std::find(shortBlocks.begin(), shortBlocks.end(), g) != shortBlocks.end()) {
                layout.numberingUncertain = layout.numberingUncertain || before < questionCount;
            } else {
                before += grids[g].rows;
            }
        }
    }
    for (int g : order.blocks) {
        const int take = std::min(remaining, grids[g].rows);
        if (take > 0) {
            layout.blocks.push_back(g);
            layout.blockQuestionCounts.push_back(take);
        }
        for (int r = 0; r < grids[g].rows; ++r) {
            (r < take ? layout.questions : layout.spareRows).push_back({g, r});
        }
        remaining -= take;
    }
    layout.questions.resize(static_cast<std::size_t>(std::max(0, questionCount)), QuestionSlot{});
    return layout;
}

namespace {

// The columns' x positions of a grid, averaged over its rows.
std::vector<float> columnXs(const BubbleGrid& grid) {
    std::vector<float> xs(static_cast<std::size_t>(grid.cols), 0.0f);
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.cols; ++c) {
            xs[static_cast<std::size_t>(c)] += grid.at(r, c).x / static_cast<float>(grid.rows);
        }
    }
    return xs;
}

BubbleGrid columnsOf(const BubbleGrid& grid, int first, int count) {
    BubbleGrid out = grid;
    out.cols = count;
    out.centres.clear();
    out.observed.clear();
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = first; c < first + count; ++c) {
            out.centres.push_back(grid.at(r, c));
            out.observed.push_back(grid.observed[static_cast<std::size_t>(r * grid.cols + c)]);
        }
    }
    const std::vector<float> xs = columnXs(out);
    out.colPitch = count > 1 ? (xs.back() - xs.front()) / static_cast<float>(count - 1) : grid.colPitch;
    return out;
}

} // namespace

std::optional<int> choiceColumnsStart(const BubbleGrid& grid, int choiceCount, const GridTuning& tuning) {
    const int extra = grid.cols - choiceCount;
    if (grid.rows < 2 || choiceCount < 2 || extra < 1 || extra > tuning.maxExtraColumns) {
        return std::nullopt;
    }
    const std::vector<float> xs = columnXs(grid);
    std::optional<int> found;
    for (const int first : {0, extra}) {
        float widest = 0, narrowest = 0;
        for (int c = first + 1; c < first + choiceCount; ++c) {
            const float gap = xs[static_cast<std::size_t>(c)] - xs[static_cast<std::size_t>(c - 1)];
            widest = c == first + 1 ? gap : std::max(widest, gap);
            narrowest = c == first + 1 ? gap : std::min(narrowest, gap);
        }
        // The gap between the choices and the extra columns beside them.
        const float apart = first == 0 ? xs[static_cast<std::size_t>(choiceCount)] -
                                             xs[static_cast<std::size_t>(choiceCount - 1)]
                                       : xs[static_cast<std::size_t>(extra)] - xs[static_cast<std::size_t>(extra - 1)];
        const bool even = narrowest > 0 && widest <= static_cast<float>(tuning.pitchTolerance + 1) * narrowest;
        if (even && apart >= static_cast<float>(tuning.minExtraColumnGap) * widest) {
            if (found) {
                return std::nullopt; // both ends stand apart: which are the choices is a guess
            }
            found = first;
        }
    }
    return found;
}

std::vector<BubbleGrid> withChoiceColumns(const cv::Mat& grey, const std::vector<BubbleGrid>& grids,
                                          int choiceCount, const GridTuning& tuning) {
    std::vector<BubbleGrid> out = grids;
    for (auto& grid : out) {
        auto first = choiceColumnsStart(grid, choiceCount, tuning);
        if (!first && !grey.empty()) {
            first = choiceColumnsByGlyphs(grey, grid, choiceCount, tuning);
        }
        if (first) {
            grid = columnsOf(grid, *first, choiceCount);
        }
    }
    return out;
}

std::vector<char> digitGrids(const cv::Mat& grey, const std::vector<BubbleGrid>& grids, int choiceCount,
                             const GridTuning& tuning) {
    std::vector<char> out(grids.size(), 0);
    for (std::size_t i = 0; i < grids.size(); ++i) {
        out[i] = grids[i].cols == choiceCount && printsAlikeAcrossRows(grey, grids[i], tuning) ? 1 : 0;
    }
    return out;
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
