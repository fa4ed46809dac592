#include "grid_fixture.h"
#include "identity/grid_decoding.h"
#include "identity/identity_alphabets.h"

#include <gtest/gtest.h>

namespace {

using namespace bubblescope::identity;
using identity_test::Column;
using identity_test::columnsFor;
using identity_test::gridOf;

struct NumberCase {
    const char* what;
    std::vector<Column> columns;
    std::string value;
    std::vector<int> suspects;
    int marked;
};

void expectNumbers(const std::vector<NumberCase>& cases, IdentityKind kind, const std::string& label) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const IdentityField f = decodeNumber(gridOf(10, c.columns), kind);
        EXPECT_EQ(f.value, c.value);
        EXPECT_EQ(f.suspectColumns, c.suspects);
        EXPECT_EQ(f.markedCount, c.marked);
        EXPECT_EQ(f.columns, static_cast<int>(c.columns.size()));
        EXPECT_EQ(f.rows, 10);
        EXPECT_EQ(f.kind, kind);
        EXPECT_EQ(f.label, label);
    }
}

// The value holds the digits read; a column that gave none where a digit belongs is a suspect.
TEST(IdentityDecoding, NumbersKeepTheDigitsReadAndFlagTheSkippedAndDoubleColumns) {
    const std::vector<NumberCase> cases = {
        {"all ten digits", columnsFor("0123456789", digitSymbols()), "0123456789", {}, 10},
        {"a skipped column inside", columnsFor("12 456", digitSymbols()), "12456", {2}, 5},
        {"a short number written from the left is no doubt",
         columnsFor("4711  ", digitSymbols()),
         "4711",
         {},
         4},
        {"a short number with a gap", columnsFor("47 1  ", digitSymbols()), "471", {2}, 3},
        {"leading blanks", columnsFor("  93", digitSymbols()), "93", {0, 1}, 2},
        {"a double mark", {{{1}, {}}, {{3, 7}, {}}, {{5}, {}}}, "15", {1}, 3},
        {"a double mark last", {{{1}, {}}, {{3, 7}, {}}, {{}, {}}}, "1", {1}, 2},
        {"a lone faint mark is kept but flagged", {{{2}, {}}, {{}, {8}}}, "28", {1}, 2},
        {"a clear mark beside an erasure", {{{6}, {0}}, {{9}, {}}}, "69", {0}, 2},
        {"several faint marks and no clear one", {{{}, {1, 4}}, {{0}, {}}}, "0", {0}, 2},
        {"nothing marked", columnsFor("   ", digitSymbols()), "", {}, 0},
    };
    expectNumbers(cases, IdentityKind::studentNumber, "Öğrenci No");
}

// A T.C. number fills all eleven columns: a blank after its last digit is a missing digit too.
TEST(IdentityDecoding, TcNumbersFlagEveryMissingColumn) {
    const std::vector<NumberCase> cases = {
        {"eleven digits", columnsFor("10000000146", digitSymbols()), "10000000146", {}, 11},
        {"stopped short", columnsFor("100000001  ", digitSymbols()), "100000001", {9, 10}, 9},
        {"a gap inside", columnsFor("1000 000146", digitSymbols()), "1000000146", {4}, 10},
        {"left empty", columnsFor("           ", digitSymbols()), "", {}, 0},
    };
    expectNumbers(cases, IdentityKind::tcKimlikNo, "T.C. Kimlik No");
}

struct NameCase {
    const char* what;
    std::vector<Column> columns;
    std::string value;
    std::vector<int> suspects;
};

TEST(IdentityDecoding, TurkishNamesKeepTheirLettersAndFoldBlanks) {
    const auto& tr = turkishLetters();
    auto doubled = columnsFor("ALİ", tr);
    doubled[1].clear.push_back(0); // L and A in one column
    const std::vector<NameCase> cases = {
        {"every Turkish letter", columnsFor("ÇAĞLA ÖZTÜRK", tr), "ÇAĞLA ÖZTÜRK", {}},
        {"İ, I, Ş and Ü", columnsFor("IŞIL GÜNEŞ İNCE", tr), "IŞIL GÜNEŞ İNCE", {}},
        {"several blanks fold to one", columnsFor("AYŞE   YILMAZ", tr), "AYŞE YILMAZ", {}},
        {"blanks before and after are dropped", columnsFor("  EMRE KOÇ     ", tr), "EMRE KOÇ", {}},
        {"the last letter of the alphabet", columnsFor("ZÜMRÜT YAZ", tr), "ZÜMRÜT YAZ", {}},
        {"two-letter fragments pass as short words", columnsFor("AY ŞE KAYA", tr), "AY ŞE KAYA", {}},
        {"a lone letter between words", columnsFor("MEHMET A KARA", tr), "MEHMET A KARA", {6, 8}},
        {"a double mark is a question mark", doubled, "A?İ", {1}},
        {"an empty name grid", columnsFor("     ", tr), "", {}},
    };
    for (const auto& c : cases) {
        const IdentityField f = decodeName(gridOf(29, c.columns), tr);
        EXPECT_EQ(f.value, c.value) << c.what;
        EXPECT_EQ(f.suspectColumns, c.suspects) << c.what;
        EXPECT_EQ(f.kind, IdentityKind::studentName) << c.what;
        EXPECT_EQ(f.label, "Ad Soyad") << c.what;
        EXPECT_EQ(f.rows, 29) << c.what;
    }
}

TEST(IdentityDecoding, LatinNamesUseTheirOwnRows) {
    // J is row 9 of A-Z but row 12 of the Turkish alphabet: the wrong table would give "M".
    const IdentityField f = decodeName(gridOf(26, columnsFor("JOHN  SMITH", latinLetters())), latinLetters());
    EXPECT_EQ(f.value, "JOHN SMITH");
    EXPECT_TRUE(f.suspectColumns.empty());
    EXPECT_EQ(f.markedCount, 9);
    EXPECT_EQ(f.rows, 26);
}

TEST(IdentityDecoding, BookletAsRowOrColumn) {
    struct Case {
        const char* what;
        std::vector<int> clear;
        std::string value;
        std::vector<int> suspects;
    } cases[] = {
        {"B", {1}, "B", {}},
        {"E", {4}, "E", {}},
        {"empty", {}, "", {0}},
        {"double", {0, 2}, "?", {0}},
    };
    for (const auto& c : cases) {
        // A row of five: one "column" per bubble in the fixture; a column of five: one column.
        std::vector<Column> row(5);
        for (int r : c.clear) {
            row[static_cast<std::size_t>(r)].clear.push_back(0);
        }
        const IdentityField asRow = decodeBooklet(gridOf(1, row));
        const IdentityField asColumn = decodeBooklet(gridOf(5, {{c.clear, {}}}));
        for (const IdentityField& f : {asRow, asColumn}) {
            EXPECT_EQ(f.value, c.value) << c.what;
            EXPECT_EQ(f.suspectColumns, c.suspects) << c.what;
            EXPECT_EQ(f.columns, 1) << c.what;
            EXPECT_EQ(f.rows, 5) << c.what;
            EXPECT_EQ(f.markedCount, c.clear.empty() ? 0 : 1) << c.what;
            EXPECT_EQ(f.label, "Kitapçık") << c.what;
        }
    }
}

TEST(IdentityDecoding, LevelsAreTakenAgainstEachRowsOwnEmptyCells) {
    // A light pencil on a sheet whose mark scale came from the answer bubbles: the empty "Ş" row and
    // the empty "M" row sit at a partial level (dark glyphs), the marks well above them.
    const auto& tr = turkishLetters();
    const std::string name = "ŞAM";
    std::vector<double> levels(static_cast<std::size_t>(29 * 3), 0.08);
    for (int c = 0; c < 3; ++c) {
        levels[static_cast<std::size_t>(22 * 3 + c)] = 0.36; // Ş
        levels[static_cast<std::size_t>(15 * 3 + c)] = 0.33; // M
    }
    levels[static_cast<std::size_t>(22 * 3 + 0)] = 0.80; // Ş in column 0
    levels[static_cast<std::size_t>(0 * 3 + 1)] = 0.75;  // A in column 1
    levels[static_cast<std::size_t>(15 * 3 + 2)] = 0.82; // M in column 2
    const GridReading grid = gridFromLevels(29, 3, levels, {}, 0.58, 0.30);
    const IdentityField f = decodeName(grid, tr);
    EXPECT_EQ(f.value, name);
    EXPECT_TRUE(f.suspectColumns.empty());

    // A row marked in most columns (the same digit everywhere) keeps its marks.
    std::vector<double> ones(100, 0.05);
    for (int c = 0; c < 10; ++c) {
        ones[static_cast<std::size_t>(10 + c)] = 0.9;
    }
    EXPECT_EQ(decodeNumber(gridFromLevels(10, 10, ones, {}, 0.58, 0.30), IdentityKind::studentNumber).value,
              "1111111111");
}

} // namespace

namespace {

// One column of ten digit bubbles at the given raw levels, beside two empty columns (so that each
// row's own empty level is the paper's), read with the engine's thresholds.
ColumnRead columnAt(const std::vector<double>& column) {
    std::vector<double> levels;
    for (double level : column) {
        levels.insert(levels.end(), {level, 0.0, 0.0});
    }
    return readColumn(gridFromLevels(static_cast<int>(column.size()), 3, levels, {}, 0.58, 0.25), 0);
}

// Columns judged as the answers are: a weak mark counts only where it stands out of its column.
TEST(IdentityDecoding, AWeakMarkCountsOnlyWhereItStandsOut) {
    using S = ColumnRead::State;
    struct Case {
        const char* what;
        std::vector<double> column;
        S state;
        int symbol;
        bool doubtful;
    };
    const std::vector<Case> cases = {
        {"a full fill", {0, 0, 0.95, 0, 0, 0, 0, 0, 0, 0}, S::single, 2, false},
        {"a clear mark below the sure level", {0, 0, 0.62, 0, 0, 0, 0, 0, 0, 0}, S::single, 2, true},
        {"a light pencil fill", {0, 0, 0, 0, 0.45, 0, 0, 0, 0.05, 0}, S::single, 4, true},
        {"a light fill bleeding into its neighbours",
         {0, 0, 0, 0.3, 0.45, 0.3, 0, 0, 0, 0},
         S::single,
         4,
         true},
        {"a speck barely over the partial level", {0, 0, 0, 0, 0, 0, 0.28, 0, 0, 0}, S::blank, -1, true},
        {"a weak mark not above the others", {0.2, 0, 0, 0, 0.4, 0, 0, 0, 0.22, 0}, S::blank, -1, true},
        {"two weak marks alike", {0, 0.4, 0, 0, 0, 0, 0.42, 0, 0, 0}, S::multiple, -1, true},
        {"nothing", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, S::blank, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ColumnRead read = columnAt(c.column);
        EXPECT_EQ(read.state, c.state);
        if (c.state == S::single) {
            EXPECT_EQ(read.symbol, c.symbol);
        }
        EXPECT_EQ(read.doubtful, c.doubtful);
    }
}

// A booklet printed as a column is one bubble a row: a partial mark in it is not taken for the row's
// own empty level and wiped out.
TEST(IdentityDecoding, APartialMarkInABookletColumnIsKept) {
    const IdentityField field =
        decodeBooklet(gridFromLevels(5, 1, {0.02, 0.03, 0.45, 0.02, 0.04}, {}, 0.58, 0.25));
    EXPECT_EQ(field.value, "C");
    EXPECT_EQ(field.suspectColumns, std::vector<int>{0}); // a light mark is taken, and flagged
}

} // namespace
