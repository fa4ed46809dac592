#pragma once
// Which way a flat sheet lies: upright, or turned a quarter, half or three quarters clockwise. Three
// independent clues, each a pure function: the QR code's own corners (or its place), the one corner
// mark that has an extra bar beside it, and the run of identity columns and answer rows.

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace bubblescope::identity {

// How far the upright sheet is turned clockwise in the image.
enum class Turn { none = 0, quarter = 1, half = 2, threeQuarters = 3 };
int turnDegrees(Turn turn); // 0, 90, 180, 270

enum class Corner { topLeft = 0, topRight = 1, bottomRight = 2, bottomLeft = 3 };

// Undoes a turn: the upright sheet (rotated counter-clockwise by the turn).
cv::Mat turnUpright(const cv::Mat& image, Turn turn);
// Where a point of the turned image (pixels, image of `size`) lies on the upright sheet.
cv::Point2f uprightPoint(cv::Point2f p, cv::Size size, Turn turn);

// The QR code's top edge (its top-left to top-right corner) points right on an upright sheet, down
// on a quarter turn, left on a half turn and up on three quarters. Corners as readQrCode gives them.
Turn turnFromQrCorners(const std::array<cv::Point2f, 4>& corners);

// A feature printed at the `printed` corner of the upright form and found at the `found` corner.
Turn turnFromCorners(Corner printed, Corner found);
// The corner (by quadrant of the image of `size`) a point lies nearest to.
Corner nearestCorner(cv::Point2f p, cv::Size size);

// Our fiducial forms carry a short bar beside one corner square only, along the edge that runs
// clockwise from it (beside the top-left square, towards the top right). `inkBeside` is the mean
// darkness (0 paper .. 1 black) next to each corner mark in that clockwise direction, in the order
// top-left, top-right, bottom-right, bottom-left of the image. None unless one corner stands out.
std::optional<Turn> turnFromCornerMarks(const std::array<double, 4>& inkBeside,
                                        Corner printed = Corner::topLeft);

// Measures `inkBeside` on the flat grey sheet given the four corner-mark boxes (pixels, same order):
// a box of the mark's size, a small gap away, along the clockwise edge.
std::array<double, 4> inkBesideCornerMarks(const cv::Mat& grey, const std::array<cv::Rect2f, 4>& marks);

struct GridShape {
    int rows = 0;
    int cols = 0;
    cv::Rect2f box; // pixels of the flat sheet
};

// From grid structure alone: identity grids run their symbols (10 digits, 26 or 29 letters) down
// the columns and answer blocks their questions down the rows when upright; both lie across on a
// quarter turn. Identity grids are printed above the answers (or, without answers, in the upper
// half), which tells a half turn from none and a quarter from three quarters. `answerChoices` is the
// exam's choice count (0 when unknown). None when the grids do not decide it.
std::optional<Turn> turnFromGrids(const std::vector<GridShape>& grids, cv::Size sheet, int answerChoices);

} // namespace bubblescope::identity
