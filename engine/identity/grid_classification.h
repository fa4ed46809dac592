#pragma once
// Which grid on a sheet is the student number, the T.C. number, the name or the booklet, found from
// the grids' shapes and places alone (layout-free), or from the printed layout when it is known.

#include "identity/grid_reading.h"
#include "identity/identity_field.h"

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope::identity {

enum class Alphabet { digits, turkish, latin, booklet };

// Where the form prints a field: its grid's box as fractions (0..1) of the flat sheet's width and
// height. Our own forms give these through their layout; other forms through a layout file.
struct LayoutHint {
    IdentityKind kind = IdentityKind::studentNumber;
    cv::Rect2f box;
    int rows = 0; // the printed shape a grid must have to be claimed; 0: any identity shape
    int cols = 0;
};

struct GridRole {
    int grid = -1; // index into the classified grids
    IdentityKind kind = IdentityKind::studentNumber;
    Alphabet alphabet = Alphabet::digits;
    bool operator==(const GridRole&) const = default;
};

struct ClassifyInput {
    const std::vector<GridReading>* grids = nullptr;
    cv::Size sheet;                      // the flat sheet, pixels
    std::vector<cv::Rect2f> answerBoxes; // the answer blocks (pixels): never identity grids
    std::vector<LayoutHint> hints;
    bool hintsOnly = false; // the layout names every field: no grid is taken by its shape alone
};

// Shapes: 10 rows of digits; 29 rows (Turkish alphabet) or 26 rows (Latin A-Z) of letters, at least
// three columns (one or two letter columns are a class section, not a name); five booklet bubbles in
// a row or a column. Hints first claim the grid that best covers their box. Then, by shape:
// 11 digit columns is the T.C. number; the first remaining digit grid in reading order that carries
// a mark (else the first) the student number; every letter grid is part of the name (separate first-name and
// surname grids are joined in reading order); among the booklet rows and columns away from the answer blocks,
// the one with a single clear mark (else one with any clear mark, else the first) is the booklet. Roles come
// back in reading order (bands top to bottom, left to right within a band).
std::vector<GridRole> classifyGrids(const ClassifyInput& input);

// Reading order of boxes: a box joins a band while its top lies less than half the smaller height
// below the top of the band's first box; bands run top to bottom and boxes within a band left to right.
std::vector<int> readingOrder(const std::vector<cv::Rect2f>& boxes);

} // namespace bubblescope::identity
