#pragma once
// Turning the marks of one identity grid into text. Every column is read top to bottom and gives one
// symbol; the booklet is a single position whose five bubbles may be printed as a row or a column.

#include "identity/grid_reading.h"
#include "identity/identity_field.h"

#include <string>
#include <vector>

namespace bubblescope::identity {

struct ColumnRead {
    enum class State { blank, single, multiple };
    State state = State::blank;
    int symbol = -1;       // row of the mark when single
    bool doubtful = false; // a faint mark was taken, or a faint second mark sits beside the clear one
    bool suspect() const { return state == State::multiple || doubtful; }
};

// One clear mark: that row. A clear mark with a faint one beside it: the clear one, doubtful (an
// erasure or a slip). No clear mark but a single faint one: that row, doubtful (a light pencil).
// Two or more clear marks, or several faint ones and no clear mark: multiple. Nothing: blank.
ColumnRead readColumn(const GridReading& grid, int col);
std::vector<ColumnRead> readColumns(const GridReading& grid);

// Digit columns read as a number whose value holds only the digits read. A blank column before the
// first digit or between digits is a skipped digit and, like a column with several marks or a doubtful
// one, a suspect column (left out of the value). A student number written from the left may stop
// short: blank columns after its last digit are no doubt. A T.C. number fills every column, so its
// blank columns after the last digit are suspects too. A grid with nothing marked has no suspects.
IdentityField decodeNumber(const GridReading& grid, IdentityKind kind);

// Letter columns read as a name. A blank column is the space between words; runs of blanks fold to
// one space and blanks before the first and after the last letter are dropped. A blank column cannot
// be told from a skipped letter by its ink, so blanks are suspects only where the result betrays a
// skip: a one-letter word (students do not write initials on these forms; "MEHMET A Lİ" is a slip far
// more often than a name), whose neighbouring blank columns are flagged. Longer fragments ("AY ŞE")
// pass, since they cannot be told from short words. Double marks give "?".
IdentityField decodeName(const GridReading& grid, const std::vector<std::string>& letters);

// A row or column of five bubbles A-E. Empty and double-marked booklets are suspects (position 0).
IdentityField decodeBooklet(const GridReading& grid);

} // namespace bubblescope::identity
