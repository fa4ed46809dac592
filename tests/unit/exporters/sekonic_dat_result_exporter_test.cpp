/*
 * Pins the text that SekonicDatResultExporter::render gives for lists of sheet results. Each case
 * in the table renders one sheet and compares its whole line: ten positions of number, 24 of name,
 * two of booklet, then the answers. The plain tests cover what a single line cannot show, namely
 * the empty list, UTF-8 sizes, and the order and endings of several lines.
 */
#include "export_fixtures.h"
#include "omr_data/exporters/sekonic_dat_result_exporter.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace exportfixtures;

namespace {

TEST(SekonicDatResultExporter, EmptyListGivesZeroBytes) {
    EXPECT_TRUE(SekonicDatResultExporter::render({}).isEmpty());
}

struct DatLineCase {
    const char* what;
    OmrSheetResult result;
    QString line;
};

// GoogleTest finds this overload through the parameter type's namespace and prints the case name
// instead of the struct's raw bytes.
void PrintTo(const DatLineCase& c, std::ostream* os) {
    *os << c.what;
}

class DatLine : public ::testing::TestWithParam<DatLineCase> {};

TEST_P(DatLine, FieldsSitInTheirColumns) {
    const DatLineCase& c = GetParam();
    const QString written = QString::fromUtf8(SekonicDatResultExporter::render({c.result}));
    EXPECT_EQ(written, c.line + QLatin1Char('\n')) << c.what;
    // The fixed part is 36 code units whatever the letters.
    EXPECT_EQ(written.indexOf(c.result.answersString(), 36), 36) << c.what;
}

// Choice 0 prints as A, 4 as E and an unanswered question as a dash, so {0, 1, nullopt} gives AB-.
// In the last case 23 letters and an emoji of two code units make 25, so the cut at 24 splits the
// pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatLine,
    ::testing::Values(
        DatLineCase{"ordinary values are padded", plainSheet("1001", "Ali Veli", "AB", {0, 1, std::nullopt}),
                    "1001      Ali Veli                ABAB-"},
        DatLineCase{"a 12-character number keeps its first 10", plainSheet("123456789012", "Ali", "A", {4}),
                    "1234567890Ali                     A E"},
        DatLineCase{"an empty name is 24 blanks", plainSheet("7", "", "B", {2}),
                    "7                                 B C"},
        DatLineCase{"a long name is cut to 24", plainSheet("7", "Abdurrahmangazi Kocabıyıkoğlu", "A", {0}),
                    "7         Abdurrahmangazi KocabıyıA A"},
        DatLineCase{"sections keep their bars", sectionSheet(), "2002      Ayşe Kaya               B A-C|EB"},
        DatLineCase{"a line break in a name becomes a blank", plainSheet("7", "Ali\nVeli", "A", {}),
                    "7         Ali Veli                A "},
        DatLineCase{"a cut through a surrogate pair leaves a blank",
                    plainSheet("7", QString(23, QLatin1Char('x')) + QString::fromUtf8("😀"), "A", {}),
                    "7         " + QString(23, QLatin1Char('x')) + " A "}));

TEST(SekonicDatResultExporter, TurkishLettersTakeOnePositionButMoreBytes) {
    const OmrSheetResult turkish = plainSheet("1", "Çağrı Şengül İpek", "A", {0, 1});
    const OmrSheetResult ascii = plainSheet("1", "Cagri Sengul Ipek", "A", {0, 1});
    const QByteArray turkishBytes = SekonicDatResultExporter::render({turkish});
    const QByteArray asciiBytes = SekonicDatResultExporter::render({ascii});
    // Ç, ğ, ı, Ş, ü, İ: six letters of two bytes each shift the later fields by six bytes.
    EXPECT_EQ(turkishBytes.size(), asciiBytes.size() + 6);
    // The booklet starts at byte 34 in the ASCII line and at byte 40 in the Turkish one.
    EXPECT_EQ(turkishBytes.mid(34 + 6), asciiBytes.mid(34));
    EXPECT_EQ(QString::fromUtf8(turkishBytes).size(), QString::fromUtf8(asciiBytes).size());
}

TEST(SekonicDatResultExporter, OneLinePerResultInListOrderWithLf) {
    const QByteArray bytes = SekonicDatResultExporter::render(
        {plainSheet("1", "A", "A", {0}), plainSheet("2", "B", "B", {1}), plainSheet("3", "C", "A", {2})});
    const QList<QByteArray> lines = bytes.split('\n');
    // Three line feeds split into four pieces; the assert ends the test before the indexing below
    // could pass the end of a shorter list.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("1 "));
    EXPECT_TRUE(lines[1].startsWith("2 "));
    EXPECT_TRUE(lines[2].startsWith("3 "));
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_FALSE(bytes.contains('\r'));
}

} // namespace
