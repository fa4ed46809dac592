#include "bubblescope/grids/printed_numbering.h"

#include "bubblescope/grids/question_numbers.h"

#include <algorithm>
#include <map>

namespace bubblescope {
namespace {

// The blocks a layout took questions from, then those it left spare rows on.
std::vector<int> layoutBlocks(const AnswerLayout& layout) {
    std::vector<int> blocks = layout.blocks;
    for (const QuestionSlot& slot : layout.spareRows) {
        if (std::find(blocks.begin(), blocks.end(), slot.grid) == blocks.end()) {
            blocks.push_back(slot.grid);
        }
    }
    return blocks;
}

// The question (1-based) the layout gave a block's first row, 0 where it gave it none.
int questionOfFirstRow(const AnswerLayout& layout, int grid) {
    for (std::size_t q = 0; q < layout.questions.size(); ++q) {
        if (layout.questions[q] == QuestionSlot{grid, 0}) {
            return static_cast<int>(q) + 1;
        }
    }
    return 0;
}

AnswerLayout layoutByNumbers(const std::vector<BubbleGrid>& grids, const std::vector<int>& blocks,
                             const std::vector<int>& firsts, int questionCount) {
    std::map<int, QuestionSlot> printed; // number -> row
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (int r = 0; r < grids[static_cast<std::size_t>(blocks[i])].rows; ++r) {
            printed[firsts[i] + r] = {blocks[i], r};
        }
    }
    const int count = std::max(0, questionCount);
    AnswerLayout out;
    out.printedNumbers = true;
    // The exam's questions are the printed ones in order of their numbers: a form printing more than
    // the exam uses leaves its last ones spare. Where the numbers used do not run 1, 2, 3, ... (a
    // number skipped: other fields printed in between, or a row or a block not found; or a first
    // number other than 1), which printed row is which question of the exam is a guess.
    int expected = 1;
    bool skips = false;
    for (const auto& [number, slot] : printed) {
        if (static_cast<int>(out.questions.size()) >= count) {
            out.spareRows.push_back(slot);
            continue;
        }
        skips = skips || number != expected;
        expected = number + 1;
        out.questions.push_back(slot);
    }
    out.questions.resize(static_cast<std::size_t>(count), QuestionSlot{});
    out.numberingUncertain = skips;
    for (const QuestionSlot& slot : out.questions) {
        if (slot.grid < 0) {
            continue;
        }
        if (out.blocks.empty() || out.blocks.back() != slot.grid) {
            out.blocks.push_back(slot.grid);
            out.blockQuestionCounts.push_back(0);
        }
        ++out.blockQuestionCounts.back();
    }
    return out;
}

} // namespace

AnswerLayout numberedByPrint(const cv::Mat& grey, const std::vector<BubbleGrid>& grids,
                             const AnswerLayout& layout, int questionCount, const NumberTuning& tuning) {
    const std::vector<int> blocks = layoutBlocks(layout);
    if (grey.empty() || blocks.empty()) {
        return layout;
    }
    std::vector<int> firsts;
    bool allRead = true;
    try {
        for (const int g : blocks) {
            const auto first = printedFirstNumber(grey, grids[static_cast<std::size_t>(g)], tuning);
            firsts.push_back(first.value_or(0));
            allRead = allRead && first.has_value();
        }
    } catch (const cv::Exception&) {
        return layout; // the numbers only refine the reading order: never let them cost the sheet
    }
    // Blocks whose printed numbers overlap are sections numbered each on its own: the print says
    // nothing of their order.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (std::size_t j = i + 1; j < blocks.size(); ++j) {
            if (firsts[i] > 0 && firsts[j] > 0 &&
                firsts[i] < firsts[j] + grids[static_cast<std::size_t>(blocks[j])].rows &&
                firsts[j] < firsts[i] + grids[static_cast<std::size_t>(blocks[i])].rows) {
                return layout;
            }
        }
    }
    if (allRead) {
        return layoutByNumbers(grids, blocks, firsts, questionCount);
    }
    AnswerLayout out = layout;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (firsts[i] > 0 && firsts[i] != questionOfFirstRow(layout, blocks[i]) &&
            (firsts[i] <= questionCount || questionOfFirstRow(layout, blocks[i]) > 0)) {
            out.numberingUncertain = true; // the print numbers otherwise than the reading order
        }
    }
    return out;
}

} // namespace bubblescope
