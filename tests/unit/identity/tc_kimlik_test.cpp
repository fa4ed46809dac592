#include "grid_fixture.h"
#include "identity/grid_classification.h"
#include "identity/identity_alphabets.h"
#include "identity/identity_reading.h"
#include "identity/tc_kimlik.h"

#include <gtest/gtest.h>

namespace {

using namespace bubblescope::identity;

TEST(TcKimlik, ChecksumTable) {
    struct Case {
        const char* number;
        std::vector<int> failing;
    } cases[] = {
        {"10000000146", {}},         // d10 = (2·7 − 0) mod 10 = 4, d11 = 6
        {"12345678950", {}},         // d10 = (25·7 − 20) mod 10 = 5, d11 = 50 mod 10 = 0
        {"19090909018", {}},         // 1·7 − 36 = −29: the mod of a negative difference is 1, not −9
        {"10000000156", {9, 10}},    // a wrong 10th digit breaks both checks
        {"10000000147", {10}},       // only the last digit is off
        {"10000010146", {9, 10}},    // a misread early digit: both check digits disagree
        {"01234567890", {0, 9, 10}}, // a leading zero is never issued
        {"00000000000", {0}},        // zero passes the sums but not the first-digit rule
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tcKimlikFailingColumns(c.number), c.failing) << c.number;
        EXPECT_EQ(tcKimlikValid(c.number), c.failing.empty()) << c.number;
    }
}

TEST(TcKimlik, OnlyElevenDigitsAreChecked) {
    for (const char* text : {"", "1000000014", "100000001466", "10000 00146", "1000000?146"}) {
        EXPECT_TRUE(tcKimlikFailingColumns(text).empty()) << text;
        EXPECT_FALSE(tcKimlikValid(text)) << text;
    }
}

TEST(TcKimlik, AFailingNumberIsStillReportedWithItsColumns) {
    const GridRole role{0, IdentityKind::tcKimlikNo, Alphabet::digits};
    const auto grid = [](const std::string& text) {
        return identity_test::gridOf(10, identity_test::columnsFor(text, digitSymbols()));
    };
    const IdentityField bad = decodeGrid(grid("10000000147"), role);
    EXPECT_EQ(bad.value, "10000000147");
    EXPECT_EQ(bad.suspectColumns, std::vector<int>{10});
    EXPECT_EQ(bad.label, "T.C. Kimlik No");

    const IdentityField good = decodeGrid(grid("10000000146"), role);
    EXPECT_TRUE(good.suspectColumns.empty());

    // A skipped column is flagged by the decoding; the sums are not run on a broken number.
    const IdentityField gap = decodeGrid(grid("1000 000146"), role);
    EXPECT_EQ(gap.value, "1000000146");
    EXPECT_EQ(gap.suspectColumns, std::vector<int>{4});
}

} // namespace
