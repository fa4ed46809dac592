/*
 * Pins the exact bytes of the CSV export: header, row order, counts, answer letters, quoting and
 * the neutralising of formula starts. Sheets come from the shared fixtures, go through
 * CsvResultExporter::render, and are compared as whole strings. A parameterised suite covers the
 * text cells one oddity at a time, and a last test ties the asynchronous export to render.
 */
#include "export_fixtures.h"
#include "omr_data/exporters/csv_result_exporter.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <ostream>

using namespace exportfixtures;

namespace {

const std::string kHeader = "No,Ogrenci,Kitapcik,Isaretli,Bos,Cevaplar,SureMs\n";

TEST(CsvResultExporter, EmptyListGivesTheHeaderLineOnly) {
    EXPECT_EQ(text(CsvResultExporter::render({})), kHeader);
}

TEST(CsvResultExporter, OrdinaryRowsAreWrittenInListOrder) {
    // The section sheet holds A, blank, C and E, B, so its counts run across both sections: 4
    // marked and 1 blank.
    const QList<OmrSheetResult> results = {
        plainSheet("1001", "Ali Veli", "A", {0, 1, std::nullopt, 7}, 85),
        sectionSheet(),
    };
    // 7 has no letter but counts as marked; sections are joined with "|".
    EXPECT_EQ(text(CsvResultExporter::render(results)), kHeader +
                                                            "1001,\"Ali Veli\",A,3,1,\"AB--\",85\n"
                                                            "2002,\"Ayşe Kaya\",B,4,1,\"A-C|EB\",120\n");
}

struct CsvRowCase {
    const char* what;
    QString number;
    QString name;
    QString booklet;
    std::string row;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// CsvRowCase. Without it a failing case is printed as a dump of raw bytes.
void PrintTo(const CsvRowCase& c, std::ostream* os) {
    *os << c.what;
}

class CsvRowQuoting : public ::testing::TestWithParam<CsvRowCase> {};

TEST_P(CsvRowQuoting, EachRowStaysOneRecordOfSevenFields) {
    const CsvRowCase& c = GetParam();
    // Choices and time are fixed, so each expected row ends in 2,0,"BC",40 and differs just in the
    // three text cells.
    const QByteArray bytes = CsvResultExporter::render({plainSheet(c.number, c.name, c.booklet, {1, 2}, 40)});
    EXPECT_EQ(text(bytes), kHeader + c.row) << c.what;
}

// The name is quoted in each row, while number and booklet are quoted when they hold a comma, a
// quote or a carriage return. A cell starting with =, +, @, tab or carriage return gets an
// apostrophe in front, placed inside the quotes if there are any; a tab alone does not cause
// quoting.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvRowQuoting,
    ::testing::Values(
        CsvRowCase{"empty name stays an empty quoted field", "7", "", "A", "7,\"\",A,2,0,\"BC\",40\n"},
        CsvRowCase{"comma inside the always-quoted name", "7", "Yılmaz, Ali", "A",
                   "7,\"Yılmaz, Ali\",A,2,0,\"BC\",40\n"},
        CsvRowCase{"double quotes inside the name are doubled", "7", "Ali \"Can\" Er", "A",
                   "7,\"Ali \"\"Can\"\" Er\",A,2,0,\"BC\",40\n"},
        CsvRowCase{"line break inside the name stays inside its quotes", "7", "Ali\nVeli", "A",
                   "7,\"Ali\nVeli\",A,2,0,\"BC\",40\n"},
        CsvRowCase{"number with a comma gets quoted", "12,5", "Ali", "A",
                   "\"12,5\",\"Ali\",A,2,0,\"BC\",40\n"},
        CsvRowCase{"number with a quote gets quoted and doubled", "9\"", "Ali", "A",
                   "\"9\"\"\",\"Ali\",A,2,0,\"BC\",40\n"},
        CsvRowCase{"booklet with a carriage return gets quoted", "7", "Ali", "A\r",
                   "7,\"Ali\",\"A\r\",2,0,\"BC\",40\n"},
        CsvRowCase{"unread markers stay bare", "?", "Ali", "-", "?,\"Ali\",-,2,0,\"BC\",40\n"},
        CsvRowCase{"empty number and booklet stay bare", "", "Ali", "", ",\"Ali\",,2,0,\"BC\",40\n"},
        CsvRowCase{"a formula in the name is shown, not run", "7", "=HYPERLINK(\"http://x\")", "A",
                   "7,\"'=HYPERLINK(\"\"http://x\"\")\",A,2,0,\"BC\",40\n"},
        CsvRowCase{"plus, at and tab starts are neutralised in every text cell", "+90", "@SUM(A1)", "\tA",
                   "'+90,\"'@SUM(A1)\",'\tA,2,0,\"BC\",40\n"},
        CsvRowCase{"a carriage return start is neutralised and quoted", "7", "Ali", "\rA",
                   "7,\"Ali\",\"'\rA\",2,0,\"BC\",40\n"},
        CsvRowCase{"a minus, as in an unread booklet, stays", "-5", "-Ali", "-",
                   "-5,\"-Ali\",-,2,0,\"BC\",40\n"}));

TEST(CsvResultExporter, CountsFallBackToTheScoringFiguresWithoutChoices) {
    // With no choices to count, marked is correct plus wrong, 3 + 1 = 4, and blank is taken from
    // blankCount, 2.
    OmrSheetResult result = plainSheet("5", "Ece", "A", {}, 9);
    result.correctCount = 3;
    result.wrongCount = 1;
    result.blankCount = 2;
    EXPECT_EQ(text(CsvResultExporter::render({result})), kHeader + "5,\"Ece\",A,4,2,\"\",9\n");
}

TEST(CsvResultExporter, AsynchronousExportGivesTheSameBytesWithoutABom) {
    const QList<OmrSheetResult> results = {plainSheet("1", "Şule Çınar", "A", {0})};
    const CsvResultExporter exporter;
    const QByteArray bytes = QCoro::waitFor(exporter.exportResults(results, ExamTemplate{}));
    EXPECT_EQ(bytes, CsvResultExporter::render(results));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // No cell here holds a carriage return, so one could come just from the line ends, which must
    // be a bare "\n".
    EXPECT_FALSE(bytes.contains('\r'));
}

} // namespace
