#pragma once
// The search's own lattice of a printed identity grid beside the one measured at its printed place:
// where the page mapping puts a grid on bare paper it stands in; where the two lie on different
// bubbles, the columns they read differently are the doubtful ones.

#include "identity/grid_classification.h"
#include "identity/grid_reading.h"
#include "identity/identity_field.h"
#include "identity/printed_layout.h"

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace bubblescope::identity {

// The nearest of the search's grids of `printed`'s shape (and not taken for another field) within the
// grid's own size of where `toSheet` maps it: its centres row by row. None when there is none.
std::optional<std::vector<cv::Point2f>> seenLattice(const PrintedGrid& printed,
                                                    const std::vector<GridReading>& grids,
                                                    const std::vector<GridRole>& roles,
                                                    const PageToSheet& toSheet);

// Whether any cell of the grid holds a clear or partial mark.
bool anyMark(const GridReading& grid);

// Whether `centres` lie on other bubbles than `grid`'s: half a pitch apart or more on average.
bool latticesApart(const std::vector<cv::Point2f>& centres, const GridReading& grid);

// The symbol positions (columns; the booklet's one position) that two readings of one grid read
// differently: another symbol, or a mark against none.
std::vector<int> columnsReadOtherwise(const GridReading& a, const GridReading& b);

// Adds `columns` to the field's suspect columns (kept ascending, without repeats).
void addSuspectColumns(IdentityField& field, const std::vector<int>& columns);

} // namespace bubblescope::identity
