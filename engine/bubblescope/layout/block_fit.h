#pragma once
// One block of a known layout fitted onto the flat page: how well boxes at given places show printed
// bubbles (a ring, a box, a letter stands out of the paper around it), the slide that lays a block's
// boxes best, and whether a place one pitch over would show the print as well.

#include "bubblescope/layout/sheet_layout.h"

#include <functional>
#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope {

// How much darker a box of `size` at `centre` is than the band around it, on `integral` (the
// integral image of the page's darkness, 255 - grey, CV_64F).
double boxContrast(const cv::Mat& integral, cv::Point2f centre, cv::Size2f size);

// The sum of boxContrast over the boxes moved by `shift`.
double boxPatternScore(const cv::Mat& integral, const std::vector<cv::Point2f>& centres,
                       const std::vector<cv::Size2f>& sizes, cv::Point2f shift);

// The whole-pixel move within `reach` (each way) that lays the boxes best on printed bubbles.
cv::Point2f bestBoxShift(const cv::Mat& integral, const std::vector<cv::Point2f>& centres,
                         const std::vector<cv::Size2f>& sizes, int reach);

// A block's pitch along its fields (bubble to bubble) and across them (field to field), the median
// step of its bubbles' `centres`; (0, 0) where the block has no such step.
struct BlockPitches {
    cv::Point2f along, across;
};
BlockPitches blockPitches(const LayoutBlock& block, const std::vector<cv::Point2f>& centres);

// `scoreAt(shift)`: how well the block's print shows with the block moved by `shift` (from its
// `centres`). `printed`: where the layout prints a bubble, at `maskScale` of the flat page. With
// `mayMove`, the block moves a pitch over where its print shows clearly better there (`shift`
// changes). True when a place one pitch over shows the print nearly as well; `slide`: the share of
// a pitch the block lies off its place on the page.
bool doubtfulPlace(const std::function<double(cv::Point2f)>& scoreAt, const cv::Mat& printed, float maskScale,
                   const LayoutBlock& block, const std::vector<cv::Point2f>& centres, bool mayMove,
                   cv::Point2f& shift, double& slide);

} // namespace bubblescope
