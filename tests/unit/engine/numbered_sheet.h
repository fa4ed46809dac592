#pragma once
// Answer blocks with their question numbers printed beside the rows in a desktop font (Qt draws the
// text, so the digits are not the engine's own stroke drawings), rings and marks drawn around them.

#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace numbered {

struct Block {
    cv::Point origin; // centre of its first bubble
    int firstNumber = 1;
    int rows = 10;
};

struct Font {
    std::string family = "DejaVu Sans";
    bool bold = true;
    std::string after = "."; // printed after each number ("", ".", ")")
    double spacing = 0;      // pixels added between letters (negative: digits that touch)
};

inline constexpr int kPitchX = 34, kPitchY = 36, kChoices = 4;

// A white sheet of `size` with the blocks of 4 choices; `marks` maps a printed number to its filled
// choice. `erased`: blocks (by index) printed without their numbers.
cv::Mat drawSheet(cv::Size size, const std::vector<Block>& blocks, const std::map<int, int>& marks,
                  const Font& font = {}, const std::vector<int>& erased = {});

} // namespace numbered
