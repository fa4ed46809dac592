#include "identity/grid_decoding.h"

#include "identity/identity_alphabets.h"

#include <algorithm>
#include <cmath>

namespace bubblescope::identity {

ColumnRead readColumn(const GridReading& grid, int col) {
    const ColumnTuning tuning;
    std::vector<int> clear;
    std::vector<int> faint;
    for (int r = 0; r < grid.rows; ++r) {
        const CellMark mark = grid.markAt(r, col);
        if (mark == CellMark::marked) {
            clear.push_back(r);
        } else if (mark == CellMark::partial) {
            faint.push_back(r);
        }
    }
    ColumnRead read;
    if (clear.size() == 1) {
        read.state = ColumnRead::State::single;
        read.symbol = clear.front();
        read.doubtful = !faint.empty() || grid.darknessAt(read.symbol, col) < tuning.sureLevel;
    } else if (clear.size() > 1) {
        read.state = ColumnRead::State::multiple;
    } else if (!faint.empty()) {
        // No clear mark: the darkest weak one is taken (flagged) only where it stands out of the
        // column's other bubbles, as a light pencil's mark does; a crease or a speck raises a few
        // bubbles alike. Its two neighbours are left out of the comparison: a blur or a bent page
        // spreads a fill into the bubbles just above and below it.
        int best = faint.front();
        for (int r : faint) {
            best = grid.darknessAt(r, col) > grid.darknessAt(best, col) ? r : best;
        }
        double second = 0;
        for (int r = 0; r < grid.rows; ++r) {
            second = std::abs(r - best) <= 1 ? second : std::max(second, grid.darknessAt(r, col));
        }
        const double level = grid.darknessAt(best, col);
        if (level >= tuning.loneLevel && level >= tuning.loneContrast * second + tuning.loneMargin) {
            read.state = ColumnRead::State::single;
            read.symbol = best;
        } else if (faint.size() > 1) {
            read.state = ColumnRead::State::multiple;
        }
        read.doubtful = true; // a blank column with a weak mark in it is still worth a look
    }
    return read;
}

std::vector<ColumnRead> readColumns(const GridReading& grid) {
    std::vector<ColumnRead> reads;
    if (!grid.valid()) {
        return reads;
    }
    for (int c = 0; c < grid.cols; ++c) {
        reads.push_back(readColumn(grid, c));
    }
    return reads;
}

namespace {

IdentityField emptyField(IdentityKind kind, int columns, int rows) {
    IdentityField field;
    field.kind = kind;
    field.label = kindLabel(kind);
    field.columns = columns;
    field.rows = rows;
    return field;
}

std::string trimSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The symbol a column contributes: its letter or digit, "?" for several marks, " " for none.
std::string symbolOf(const ColumnRead& read, const std::vector<std::string>& symbols) {
    switch (read.state) {
    case ColumnRead::State::single:
        return read.symbol >= 0 && read.symbol < static_cast<int>(symbols.size()) ? symbols[read.symbol]
                                                                                  : "?";
    case ColumnRead::State::multiple:
        return "?";
    case ColumnRead::State::blank:
        break;
    }
    return " ";
}

} // namespace

IdentityField decodeNumber(const GridReading& grid, IdentityKind kind) {
    IdentityField field = emptyField(kind, grid.cols, grid.rows);
    const auto reads = readColumns(grid);
    const auto written = [&](std::size_t c) { return reads[c].state != ColumnRead::State::blank; };
    std::size_t first = reads.size(), last = 0;
    for (std::size_t c = 0; c < reads.size(); ++c) {
        if (written(c)) {
            first = std::min(first, c);
            last = c;
        }
    }
    if (first == reads.size()) {
        return field; // nothing written: no digit to doubt
    }
    // A T.C. number always fills every column; a student number is written from the left and may stop
    // short, so only its blanks before the first digit or between digits betray a skipped one.
    const std::size_t end = kind == IdentityKind::tcKimlikNo ? reads.size() : last + 1;
    for (std::size_t c = 0; c < reads.size(); ++c) {
        const ColumnRead& read = reads[c];
        if (written(c)) {
            ++field.markedCount;
        }
        if (read.state == ColumnRead::State::single && read.symbol >= 0 &&
            read.symbol < static_cast<int>(digitSymbols().size())) {
            field.value += digitSymbols()[static_cast<std::size_t>(read.symbol)];
        }
        // The value holds only the digits read; every column that gave none, or a doubtful one, is named
        // for review, so that nothing missing is passed over silently.
        const bool gap = !written(c) && c < end;
        const bool unreadable = read.state == ColumnRead::State::single &&
                                (read.symbol < 0 || read.symbol >= static_cast<int>(digitSymbols().size()));
        if (gap || read.suspect() || unreadable) {
            field.suspectColumns.push_back(static_cast<int>(c));
        }
    }
    return field;
}

IdentityField decodeName(const GridReading& grid, const std::vector<std::string>& letters) {
    IdentityField field = emptyField(IdentityKind::studentName, grid.cols, grid.rows);
    const auto reads = readColumns(grid);
    std::vector<int> suspects;

    // Words as runs of non-blank columns.
    struct Word {
        int first;
        int last;
    };
    std::vector<Word> words;
    for (int c = 0; c < static_cast<int>(reads.size()); ++c) {
        const bool blank = reads[c].state == ColumnRead::State::blank;
        if (!blank) {
            ++field.markedCount;
            if (words.empty() || words.back().last != c - 1) {
                words.push_back({c, c});
            } else {
                words.back().last = c;
            }
        }
        if (reads[c].suspect()) {
            suspects.push_back(c);
        }
    }
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (w > 0) {
            field.value += " ";
        }
        for (int c = words[w].first; c <= words[w].last; ++c) {
            field.value += symbolOf(reads[c], letters);
        }
        if (words.size() > 1 && words[w].first == words[w].last) {
            if (w > 0) {
                suspects.push_back(words[w].first - 1);
            }
            if (w + 1 < words.size()) {
                suspects.push_back(words[w].last + 1);
            }
        }
    }
    std::sort(suspects.begin(), suspects.end());
    suspects.erase(std::unique(suspects.begin(), suspects.end()), suspects.end());
    field.suspectColumns = std::move(suspects);
    return field;
}

IdentityField decodeBooklet(const GridReading& grid) {
    const GridReading column = grid.rows == 1 ? transposed(grid) : grid;
    IdentityField field = emptyField(IdentityKind::booklet, 1, column.rows);
    if (!column.valid() || column.cols != 1) {
        return field;
    }
    const ColumnRead read = readColumn(column, 0);
    field.value = trimSpaces(symbolOf(read, bookletLetters()));
    field.markedCount = read.state == ColumnRead::State::blank ? 0 : 1;
    if (read.state == ColumnRead::State::blank || read.suspect()) {
        field.suspectColumns.push_back(0);
    }
    return field;
}

} // namespace bubblescope::identity
