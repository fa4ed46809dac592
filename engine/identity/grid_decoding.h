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
    int symbol = -1; // row of the mark when single
    // A faint mark was taken, a faint second mark sits beside the clear one, or a weak mark that does
    // not stand out was left.
    bool doubtful = false;
    bool suspect() const { return state == State::multiple || doubtful; }
};

// How an identity column is judged beside the engine's two thresholds, as the answers are.
struct ColumnTuning {
    // A lone clear mark below this level is kept but doubtful: full fills read 0.7 and more even on a
    // dim photo, a partial fill covering the centre up to about 0.65.
    double sureLevel = 0.68;
    // With no clear mark, the darkest weak mark is the column's symbol only where it reaches this level
    // (a light pencil's fill reads 0.4 and more; a crease or a speck, barely over the partial level) and
    // this many times the column's next darkest bubble plus the margin.
    double loneLevel = 0.35;
    double loneContrast = 1.6;
    double loneMargin = 0.05;
};

// One clear mark: that row (doubtful below the sure level). A clear mark with a faint one beside it:
// the clear one, doubtful (an erasure or a slip). No clear mark but a faint one that stands out of the
// column: that row, doubtful (a light pencil). Faint marks none of which stands out: several of them
// are multiple, a single one leaves the column blank; both doubtful. Two or more clear marks: multiple.
// Nothing: blank.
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
