#pragma once
// Four paper corners: top-left, top-right, bottom-right, bottom-left, in pixels of some image.

#include <array>
#include <opencv2/core.hpp>

namespace bubblescope {

using Quad = std::array<cv::Point2f, 4>;

// The whole frame of a width x height image.
Quad fullFrameQuad(int width, int height);
// Orders any four points clockwise starting at the one nearest the image's top-left.
Quad orderCorners(const std::array<cv::Point2f, 4>& points);
// Corners as fractions of a width x height image, clamped to 0..1; and back.
Quad toFractions(const Quad& quad, int width, int height);
Quad fromFractions(const Quad& fractions, int width, int height);
double quadArea(const Quad& quad);
bool isConvex(const Quad& quad);
// The largest distance between corresponding corners of two outlines of one sheet, whichever corner
// each starts from (one in the image's order, one in the page's, say).
double cornerDistance(const Quad& a, const Quad& b);
// `quad` started from the corner that puts its corners nearest those of `reference`, an outline of
// the same sheet: the image's order turned into the page's (a page upside down in the photo keeps
// its top-left corner first).
Quad inOrderOf(const Quad& quad, const Quad& reference);
// Whether a side of the outline (`fractions`, 0..1 of the frame) runs along an edge of the frame, both
// its corners within `tolerance` of it: a page cut by the frame there, which may go on past it (a scan
// whose page fills the frame has all four sides on it).
bool sideOnFrameEdge(const Quad& fractions, float tolerance);
// Whether any corner of the outline lies within `tolerance` of the frame's edge (or was clamped onto
// it from outside the frame).
bool cornerOnFrameEdge(const Quad& fractions, float tolerance);

} // namespace bubblescope
