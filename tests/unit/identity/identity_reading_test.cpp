#include "grid_fixture.h"
#include "identity/identity_alphabets.h"
#include "identity/identity_reading.h"

#include <gtest/gtest.h>

namespace {

using namespace bubblescope::identity;
using identity_test::columnsFor;
using identity_test::gridOf;

const cv::Size kSheet(2100, 2970);

std::vector<GridReading> filledForm(const std::string& name, const std::string& number, const std::string& tc,
                                    int booklet) {
    std::vector<identity_test::Column> row(5);
    if (booklet >= 0) {
        row[static_cast<std::size_t>(booklet)].clear.push_back(0);
    }
    auto nameColumns = columnsFor(name, turkishLetters());
    nameColumns.resize(20);
    auto numberColumns = columnsFor(number, digitSymbols());
    numberColumns.resize(10);
    auto tcColumns = columnsFor(tc, digitSymbols());
    tcColumns.resize(11);
    return {
        gridOf(29, nameColumns, {130, 270, 900, 1240}),
        gridOf(10, numberColumns, {1120, 270, 450, 430}),
        gridOf(10, tcColumns, {1120, 810, 495, 430}),
        gridOf(1, row, {1660, 345, 275, 70}),
    };
}

TEST(IdentityReading, FillsTheTopLevelValuesAndFieldsInKindOrder) {
    const auto grids = filledForm("ŞÜKRÜ ÇİFTÇİ", "2024001234", "10000000146", 2);
    IdentityReading r = readIdentity({&grids, kSheet, {}, {}});
    r.qrCode = "VELUMO;v=1;t=deneme";
    Json out;
    out["status"] = "ok";
    writeIdentityKeys(out, r);
    const Json expected = Json::parse(R"({
      "status": "ok",
      "studentNumber": "2024001234",
      "studentName": "ŞÜKRÜ ÇİFTÇİ",
      "booklet": "C",
      "tcKimlikNo": "10000000146",
      "tcKimlikValid": true,
      "qrCode": "VELUMO;v=1;t=deneme",
      "detectedFields": [
        {"kind": "studentNumber", "label": "Öğrenci No", "value": "2024001234", "columns": 10, "rows": 10, "markedCount": 10},
        {"kind": "studentName", "label": "Ad Soyad", "value": "ŞÜKRÜ ÇİFTÇİ", "columns": 20, "rows": 29, "markedCount": 11},
        {"kind": "booklet", "label": "Kitapçık", "value": "C", "columns": 1, "rows": 5, "markedCount": 1},
        {"kind": "tcKimlikNo", "label": "T.C. Kimlik No", "value": "10000000146", "columns": 11, "rows": 10, "markedCount": 11}
      ]})");
    // ordered_json compares key order too: the application reads the keys in this order.
    EXPECT_EQ(out, expected) << out.dump(2);
}

TEST(IdentityReading, FlawedFieldsAreReportedWithTheirSuspectColumns) {
    const auto grids = filledForm("ALİ", "12 4", "10000000147", -1);
    const IdentityReading r = readIdentity({&grids, kSheet, {}, {}});
    ASSERT_EQ(r.fields.size(), 4u);
    // The skipped third digit is left out of the value and named; the blanks after the number are not.
    EXPECT_EQ(r.studentNumber, "124");
    EXPECT_EQ(r.fields[0].suspectColumns, (std::vector<int>{2}));
    EXPECT_EQ(r.tcKimlikNo, "10000000147");
    EXPECT_EQ(r.tcKimlikValid, false);
    EXPECT_EQ(r.fields[3].suspectColumns, std::vector<int>{10});
    // An empty booklet is a field with an empty value and no top-level value.
    EXPECT_EQ(r.fields[2].value, "");
    EXPECT_EQ(r.fields[2].suspectColumns, std::vector<int>{0});
    EXPECT_FALSE(r.booklet.has_value());

    Json out;
    writeIdentityKeys(out, r);
    EXPECT_FALSE(out.contains("booklet"));
    EXPECT_FALSE(out.contains("qrCode"));
    EXPECT_EQ(out["tcKimlikValid"], false); // written even where the number fails its check
    EXPECT_EQ(out["detectedFields"][1]["value"], "ALİ");
    EXPECT_FALSE(out["detectedFields"][1].contains("suspectColumns")); // empty lists are left out
    EXPECT_TRUE(out["detectedFields"][2]["suspectColumns"].is_array());
}

TEST(IdentityReading, SeparateNameGridsAreJoined) {
    const std::vector<GridReading> grids = {
        gridOf(29, columnsFor("YILMAZ ", turkishLetters()), {1000, 270, 315, 1240}),
        gridOf(29, columnsFor("AYŞE NUR", turkishLetters()), {130, 270, 360, 1240}),
    };
    const IdentityReading r = readIdentity({&grids, kSheet, {}, {}});
    EXPECT_EQ(r.studentName, "AYŞE NUR YILMAZ");
    ASSERT_EQ(r.fieldGrids, (std::vector<int>{1, 0}));
}

TEST(IdentityReading, NoIdentityGridsWritesNothing) {
    const std::vector<GridReading> grids = {identity_test::blankGrid(20, 4, {300, 1550, 300, 1270})};
    const IdentityReading r = readIdentity({&grids, kSheet, {}, {}});
    Json out = Json::object();
    writeIdentityKeys(out, r);
    EXPECT_EQ(out, Json::object());
}

} // namespace

namespace {

// A sheet read so badly that every answer is in doubt: each marked field is flagged in every column,
// its value kept for the review; a field left blank stays as it was.
TEST(IdentityReading, ASheetInDoubtFlagsEveryMarkedField) {
    const auto grids = filledForm("ALİ", "1234", "10000000146", -1);
    IdentityReading r = readIdentity({&grids, kSheet, {}, {}});
    flagEveryMarkedField(r);
    ASSERT_EQ(r.fields.size(), 4u);
    EXPECT_EQ(r.studentNumber, "1234");
    EXPECT_EQ(r.fields[0].suspectColumns, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(r.fields[1].suspectColumns.size(), 20u);
    EXPECT_EQ(r.fields[3].suspectColumns.size(), 11u);
    EXPECT_EQ(r.fields[2].suspectColumns, std::vector<int>{0}); // the blank booklet, flagged as before
}

} // namespace
