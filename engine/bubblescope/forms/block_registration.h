#pragma once
// One printed block of bubbles (an answer column, an identity grid) laid onto its printed rings on
// the flat sheet, starting from the page mapping: a move of less than half a pitch for the whole block,
// then an affine from the moves of its parts (a photo's bend stretches a long block), and an honest
// check that its rings are seen where it lays them.

#include "bubblescope/forms/page_mapping.h"
#include "bubblescope/forms/ring_alignment.h"

#include <optional>
#include <vector>

namespace bubblescope {

// `printed`: the block's bubble centres row by row, page fractions; `radius` the printed ring's radius
// (fraction of the page width); `pitch` the printed choice (x) and row (y) pitch, page fractions.
// Returns the same centres in pixels of the flat sheet; none when the rings are not clearly seen there:
// too faint, too many bubbles without a ring, or the pattern half a pitch off lying about as well.
std::optional<std::vector<std::vector<cv::Point2f>>>
placeBlock(const RingImage& rings, const std::vector<std::vector<cv::Point2f>>& printed, float radius,
           cv::Point2f pitch, const PageMapping& page);

// A block's places row by row as one list, row after row (as a grid keeps its centres).
std::vector<cv::Point2f> rowAfterRow(const std::vector<std::vector<cv::Point2f>>& rows);

// placeBlock for a page mapping that may be off by more than half a pitch (a bent or curled page
// lies off the homography of its marks between them): the block laid from starts every half pitch
// within about a pitch of where the mapping puts it moved by `around` (pixels: how far off the
// mapping was at a block placed before), stretched down the page by a few per cent, refined piecewise
// (bands of a few rows), each place checked as placeBlock checks. Of the places lying on rings nearly
// as well as the best, taken only where one alone passes and no other lies better on the rings; none
// where two pass, where none does, or where the one passing is beaten by one failing its check.
std::optional<std::vector<std::vector<cv::Point2f>>>
placeBlockFarther(const RingImage& rings, const std::vector<std::vector<cv::Point2f>>& printed, float radius,
                  cv::Point2f pitch, const PageMapping& page, cv::Point2f around = {0, 0});

// How many of a printed column's rows, from its first, carry rings on the sheet: the column (as for
// placeBlock) moved as a whole onto its rings, each row scored by its middle bubble's ring, and the
// rows split where the scores fall from the printed rows' level to the bare paper's below them. For a
// sheet whose QR code is not read the answer blocks' lengths are not known; a column printed for the
// longest block says how long the block on the sheet is. None when the rows seen are too faint or the
// rows past them not clearly bare.
std::optional<int> ringRowsSeen(const RingImage& rings, const std::vector<std::vector<cv::Point2f>>& printed,
                                float radius, cv::Point2f pitch, const PageMapping& page);

} // namespace bubblescope
