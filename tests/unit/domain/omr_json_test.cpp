/*
 * Pins the JSON form of sheet results, suspect strips and detected fields in both directions.
 * Outward, toMarkJson and toJson turn zero-based question and choice indexes into one-based
 * numbers and letters, and whole dumps or ordered key lists are compared, so a moved key fails
 * like a wrong value. Inward, fromVisionJson reads one object and listFromVision reads an array of
 * them, dropping fractions from integer fields and throwing OmrJsonTypeError on wrong types. The
 * tests share only twoSectionSheet, which builds a fresh sheet on each call.
 */
#include "omr_domain/entities/omr_json.h"
#include "qt_test_printers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using nlohmann::ordered_json;

namespace {

// A blank question needs an absent value because 0 is already a real choice, the letter A.
constexpr std::nullopt_t none = std::nullopt;

// ordered_json iterates in insertion order, so the returned list shows the order in which the
// writer added its keys. Plain nlohmann::json would sort them and hide a change of order.
std::vector<std::string> keysOf(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

// ---- outward -------------------------------------------------------------------------------------

OmrSheetResult twoSectionSheet() {
    // The strips take different paths: indexes 4 and 2 are open, index 1 is resolved, and index 0
    // has a resolvedChoice while resolved is left unset. The flat detectedChoices list is the two
    // section lists joined, 3 + 2 = 5 entries, so an edit to a section must be repeated there and
    // in the expected text of the layout test.
    return OmrSheetResult{
        .id = QStringLiteral("sheet-7"),
        .studentNumber = QStringLiteral("12345"),
        .studentName = QStringLiteral("Ayşe Yılmaz"),
        .booklet = QStringLiteral("B"),
        .correctCount = 3,
        .wrongCount = 1,
        .blankCount = 1,
        .netScore = 2.75,
        .processingMs = 1234,
        .suspectStrips =
            {
                SuspectStrip{.questionIndex = 4, .kind = SuspectKind::doubleMark, .choices = {0, 2}},
                SuspectStrip{
                    .questionIndex = 1, .resolved = true, .kind = SuspectKind::doubleMark, .choices = {0}},
                SuspectStrip{.questionIndex = 2, .kind = SuspectKind::faintSecond, .choices = {1, 7}},
                SuspectStrip{.questionIndex = 0, .resolvedChoice = 3, .kind = SuspectKind::ambiguous},
            },
        .synced = true,
        .imagePath = QStringLiteral("/scans/sheet-7.jpg"),
        .flatImagePath = QStringLiteral("/tmp/flat.jpg"),
        .sections =
            {
                OmrSectionResult{.sectionIndex = 0,
                                 .name = QStringLiteral("Türkçe"),
                                 .questionCount = 3,
                                 .choiceCount = 5,
                                 .detectedChoices = {0, none, 7}},
                OmrSectionResult{.sectionIndex = 1,
                                 .name = QStringLiteral("Matematik"),
                                 .questionCount = 2,
                                 .choiceCount = 4,
                                 .detectedChoices = {3, 1}},
            },
        .detectedChoices = {0, none, 7, 3, 1},
        .answerKey = {0, 1, 2, 3, 1},
        .choiceCount = 5,
        .engineNote = QStringLiteral("OpenCV Multi-Grid Homography + Bubble CV"),
        .paperCorners = QList<double>{0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9},
        .cornersSource = QStringLiteral("auto"),
        .tcKimlikNo = QStringLiteral("10000000146"),
        .qrCode = QString(),
        .detectedFields =
            {
                OmrDetectedField{.kind = QStringLiteral("studentNumber"),
                                 .label = QStringLiteral("Öğrenci No"),
                                 .value = QStringLiteral("12345"),
                                 .columns = 5,
                                 .rows = 10,
                                 .markedCount = 5,
                                 .suspectColumns = {2}},
                OmrDetectedField{.kind = QStringLiteral("booklet"),
                                 .label = QStringLiteral("Kitapçık"),
                                 .value = QStringLiteral("B"),
                                 .columns = 1,
                                 .rows = 4,
                                 .markedCount = 1},
            },
    };
}

// The choices 0, none, 7, 3, 1 come out as "A--|DB", with a bar between sections. Both none and 7
// print as a dash and as null, yet 7 still counts as marked because something was detected, which
// gives markedCount 4 and blankCount 1.
TEST(SheetJson, TwoSectionSheetIsByteForByteTheLayout) {
    // The fixture also sets synced, imagePath, netScore, answerKey and others that have no key
    // here, so letting one of them into the output fails the test. Suspect questions keep strip
    // order, 5 before 3, and are numbered across the whole sheet, while the answers keys restart
    // at 1 in each section.
    const std::string expected = R"json({
  "id": "sheet-7",
  "templateId": "tyt-sr1800",
  "templateTitle": "TYT / AYT Genel (SR-1800)",
  "studentNumber": "12345",
  "studentName": "Ayşe Yılmaz",
  "booklet": "B",
  "tcKimlikNo": "10000000146",
  "detectedFields": [
    {
      "kind": "studentNumber",
      "label": "Öğrenci No",
      "value": "12345",
      "columns": 5,
      "rows": 10,
      "markedCount": 5,
      "suspectColumns": [
        2
      ]
    },
    {
      "kind": "booklet",
      "label": "Kitapçık",
      "value": "B",
      "columns": 1,
      "rows": 4,
      "markedCount": 1
    }
  ],
  "gridCount": 2,
  "questionCount": 5,
  "choiceCount": 5,
  "markedCount": 4,
  "blankCount": 1,
  "suspectQuestions": [
    5,
    3
  ],
  "suspectDetails": [
    {
      "question": 5,
      "kind": "double",
      "choices": [
        "A",
        "C"
      ]
    },
    {
      "question": 3,
      "kind": "suspect",
      "choices": [
        "B"
      ]
    }
  ],
  "answersString": "A--|DB",
  "sections": [
    {
      "sectionIndex": 0,
      "name": "Türkçe",
      "questionCount": 3,
      "choiceCount": 5,
      "markedCount": 2,
      "blankCount": 1,
      "answersString": "A--",
      "answers": {
        "1": "A",
        "2": null,
        "3": null
      }
    },
    {
      "sectionIndex": 1,
      "name": "Matematik",
      "questionCount": 2,
      "choiceCount": 4,
      "markedCount": 2,
      "blankCount": 0,
      "answersString": "DB",
      "answers": {
        "1": "D",
        "2": "B"
      }
    }
  ],
  "processingMs": 1234
})json";
    // dump(2) indents by two spaces, puts each array element on its own line and leaves Turkish
    // letters as raw UTF-8, so the literal has to match in whitespace and source encoding too.
    const std::string actual =
        twoSectionSheet()
            .toMarkJson(QStringLiteral("tyt-sr1800"), QStringLiteral("TYT / AYT Genel (SR-1800)"))
            .dump(2);
    EXPECT_EQ(actual, expected);
}

TEST(SheetJson, OptionalKeysAndTheAnswersOrSectionsChoice) {
    // Having no sections is what makes the writer emit a flat answers object instead of a sections
    // array.
    const OmrSheetResult single{.id = QStringLiteral("s"),
                                .studentNumber = QStringLiteral("1"),
                                .studentName = QStringLiteral("n"),
                                .booklet = QStringLiteral("A"),
                                .processingMs = 10,
                                .detectedChoices = {0, 7, none},
                                .choiceCount = 5};
    const std::vector<std::string> head{"id",          "templateId", "templateTitle", "studentNumber",
                                        "studentName", "booklet"};
    const std::vector<std::string> middle{"gridCount",      "questionCount", "choiceCount",
                                          "markedCount",    "blankCount",    "suspectQuestions",
                                          "suspectDetails", "answersString"};
    // Joins the expected keys in output order: head, the optional keys, middle, then tail. With
    // {"qrCode"} that places qrCode between booklet and gridCount. It appends to a copy of head,
    // so the calls in the table don't affect one another.
    const auto keys = [&](std::vector<std::string> optional, std::vector<std::string> tail) {
        std::vector<std::string> all = head;
        all.insert(all.end(), optional.begin(), optional.end());
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // The second row sets empty texts and an empty list and expects the same keys as the first, so
    // present but empty is treated like unset. The last row clears only tcKimlikNo, because the
    // fixture's qrCode is already empty, and detectedFields is the one optional key left.
    const struct {
        const char* name;
        OmrSheetResult result;
        std::vector<std::string> keys;
    } cases[] = {
        {"single grid, nothing optional", single, keys({}, {"answers", "processingMs"})},
        {"empty texts leave their keys out",
         single.copyWith(
             {.tcKimlikNo = QString(), .qrCode = QString(), .detectedFields = QList<OmrDetectedField>{}}),
         keys({}, {"answers", "processingMs"})},
        {"qrCode without tcKimlikNo", single.copyWith({.qrCode = QStringLiteral("QR")}),
         keys({"qrCode"}, {"answers", "processingMs"})},
        {"all optional keys",
         single.copyWith({.tcKimlikNo = QStringLiteral("1"),
                          .qrCode = QStringLiteral("QR"),
                          .detectedFields = QList<OmrDetectedField>{OmrDetectedField{}}}),
         keys({"tcKimlikNo", "qrCode", "detectedFields"}, {"answers", "processingMs"})},
        {"sections replace answers", twoSectionSheet().copyWith({.tcKimlikNo = QString()}),
         keys({"detectedFields"}, {"sections", "processingMs"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysOf(c.result.toMarkJson(QStringLiteral("t"), QStringLiteral("T"))), c.keys);
    }

    // On a const json, operator[] cannot insert, and looking up an absent key is undefined. The
    // names read below must therefore be ones that toMarkJson has written.
    const ordered_json json = single.toMarkJson(QStringLiteral("t"), QStringLiteral("T"));
    // gridCount follows the number of sections, so a sheet with just a flat choice list reports 0,
    // not 1.
    EXPECT_EQ(json["gridCount"], 0);
    EXPECT_EQ(json["questionCount"], 3);
    EXPECT_EQ(json["answersString"], "A--");
    EXPECT_EQ(json["answers"].dump(), R"({"1":"A","2":null,"3":null})");
    EXPECT_EQ(json["suspectQuestions"].dump(), "[]");
    EXPECT_EQ(json["suspectDetails"].dump(), "[]");
}

TEST(SheetJson, CountsWithoutAnyChoicesComeFromTheScoringFigures) {
    // With no detected choices to count, the totals fall back to the scores: 3 correct + 1 wrong =
    // 4 marked, and 2 blank more make 6 questions. Elsewhere the counts come from the choice list.
    const OmrSheetResult r{.correctCount = 3, .wrongCount = 1, .blankCount = 2, .processingMs = 7};
    const ordered_json json = r.toMarkJson(QString(), QString());
    EXPECT_EQ(json["questionCount"], 6);
    EXPECT_EQ(json["markedCount"], 4);
    EXPECT_EQ(json["blankCount"], 2);
    // The answer keys are still written when there is nothing to put in them, as an empty string
    // and an empty object.
    EXPECT_EQ(json["answersString"], "");
    EXPECT_EQ(json["answers"].dump(), "{}");
    // A comparison with 7 would also accept 7.0, so the stored number type is checked instead.
    EXPECT_TRUE(json["processingMs"].is_number_integer());
}

TEST(SheetJson, OnlyOpenStripsAreListed) {
    const SuspectStrip strip{.questionIndex = 4, .kind = SuspectKind::doubleMark, .choices = {0, 2}};
    // Calling copyWith closes a strip even without an argument, so a question can be settled with
    // no choice picked. In the last row only index 1 has a letter, B; 7 and -1 are dropped from
    // choices while the question itself stays listed.
    const struct {
        const char* name;
        QList<SuspectStrip> strips;
        const char* questions;
        const char* details;
    } cases[] = {
        {"open", {strip}, "[5]", R"([{"question":5,"kind":"double","choices":["A","C"]}])"},
        {"resolved", {strip.copyWith()}, "[]", "[]"},
        {"resolved with a choice", {strip.copyWith(1)}, "[]", "[]"},
        {"unlettered choices left out",
         {SuspectStrip{.questionIndex = 0, .kind = SuspectKind::ambiguous, .choices = {1, 7, -1}}},
         "[1]",
         R"([{"question":1,"kind":"ambiguous","choices":["B"]}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This sheet has no choices at all, yet question 5 is expected, so strips are reported
        // without being checked against the question count.
        const ordered_json json = OmrSheetResult{.suspectStrips = c.strips}.toMarkJson(QString(), QString());
        EXPECT_EQ(json["suspectQuestions"].dump(), c.questions);
        EXPECT_EQ(json["suspectDetails"].dump(), c.details);
    }
}

TEST(FieldJson, SuspectColumnsOnlyWhenNotEmpty) {
    // label and value are left unset and still appear as empty strings. Only suspectColumns
    // disappears when it is empty.
    const OmrDetectedField field{
        .kind = QStringLiteral("tcKimlikNo"), .columns = 11, .rows = 10, .markedCount = 11};
    EXPECT_EQ(field.toJson().dump(),
              R"({"kind":"tcKimlikNo","label":"","value":"","columns":11,"rows":10,"markedCount":11})");
    OmrDetectedField withSuspects = field;
    withSuspects.suspectColumns = {3, 9};
    // The optional key goes last, which leaves the order of the fixed keys the same with or
    // without it.
    EXPECT_EQ(keysOf(withSuspects.toJson()).back(), "suspectColumns");
    EXPECT_EQ(withSuspects.toJson()["suspectColumns"].dump(), "[3,9]");
}

// ---- inward --------------------------------------------------------------------------------------

TEST(VisionJson, DetectedFieldDropsFractionsAndDefaultsAbsentKeys) {
    // Fractions are cut toward zero, not rounded or floored: 10.9 gives 10, 1.7 gives 1 and -0.5
    // gives 0. The unknown key "extra" is skipped, and value stays text so that "0042" keeps its
    // leading zeros.
    const OmrDetectedField full = OmrDetectedField::fromVisionJson(ordered_json::parse(R"({
        "kind": "studentNumber", "label": "Öğrenci No", "value": "0042", "columns": 10.9, "rows": 3.0,
        "markedCount": 4, "suspectColumns": [1.7, 2, -0.5], "extra": {"ignored": true}})"));
    EXPECT_EQ(full.kind, QStringLiteral("studentNumber"));
    EXPECT_EQ(full.label, QStringLiteral("Öğrenci No"));
    EXPECT_EQ(full.value, QStringLiteral("0042"));
    EXPECT_EQ(full.columns, 10);
    EXPECT_EQ(full.rows, 3);
    EXPECT_EQ(full.markedCount, 4);
    EXPECT_EQ(full.suspectColumns, (QList<int>{1, 2, 0}));

    // An absent key and an explicit null must give the same defaults, and no key of a field is
    // required.
    for (const char* text : {R"({})", R"({"kind": null, "columns": null, "suspectColumns": null})"}) {
        SCOPED_TRACE(text);
        const OmrDetectedField empty = OmrDetectedField::fromVisionJson(ordered_json::parse(text));
        EXPECT_TRUE(empty.kind.isEmpty());
        EXPECT_TRUE(empty.label.isEmpty());
        EXPECT_TRUE(empty.value.isEmpty());
        EXPECT_EQ(empty.columns, 0);
        EXPECT_EQ(empty.rows, 0);
        EXPECT_EQ(empty.markedCount, 0);
        EXPECT_TRUE(empty.suspectColumns.isEmpty());
    }
}

TEST(VisionJson, SuspectStripKindWordsAndNumbers) {
    // Matching is exact and case-sensitive, and an unknown, null or absent word falls back to
    // ambiguous instead of failing. The word for faintSecond is "suspect", which is why "faint"
    // lands in the fallback. The indexes 3.0 and 3.9 both read as 3.
    const struct {
        const char* json;
        SuspectKind kind;
    } cases[] = {
        {R"({"questionIndex": 3.0, "kind": "double"})", SuspectKind::doubleMark},
        {R"({"questionIndex": 3, "kind": "suspect"})", SuspectKind::faintSecond},
        {R"({"questionIndex": 3, "kind": "ambiguous"})", SuspectKind::ambiguous},
        {R"({"questionIndex": 3, "kind": "DOUBLE"})", SuspectKind::ambiguous},
        {R"({"questionIndex": 3, "kind": "faint"})", SuspectKind::ambiguous},
        {R"({"questionIndex": 3, "kind": null})", SuspectKind::ambiguous},
        {R"({"questionIndex": 3.9})", SuspectKind::ambiguous},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const SuspectStrip strip = SuspectStrip::fromVisionJson(ordered_json::parse(c.json));
        EXPECT_EQ(strip.questionIndex, 3);
        EXPECT_EQ(strip.kind, c.kind);
        // With only an index and perhaps a kind given, the lists stay empty and the strip starts
        // out open.
        EXPECT_TRUE(strip.choices.isEmpty());
        EXPECT_TRUE(strip.levels.isEmpty());
        EXPECT_TRUE(strip.patch.isEmpty());
        EXPECT_FALSE(strip.resolvedChoice.has_value());
        EXPECT_FALSE(strip.resolved);
    }
    // Written words round-trip to their members.
    for (SuspectKind kind : {SuspectKind::doubleMark, SuspectKind::faintSecond, SuspectKind::ambiguous}) {
        // Writer and reader hold the same word table, so a new or renamed kind has to change in
        // both functions.
        EXPECT_EQ(suspectKindFromWord(suspectKindWord(kind)), kind);
    }

    // choices are cut to integers, 2.9 to 2, but levels keep their fractions and accept a whole
    // number such as 1. The levels used here are exact in binary, so plain equality works.
    const SuspectStrip strip = SuspectStrip::fromVisionJson(
        ordered_json::parse(R"({"questionIndex": 12, "choices": [0, 2.9], "levels": [0.25, 1, 0.875]})"));
    EXPECT_EQ(strip.choices, (QList<int>{0, 2}));
    EXPECT_EQ(strip.levels, (QList<double>{0.25, 1.0, 0.875}));
}

TEST(VisionJson, ListsKeepOrderAndNullIsEmpty) {
    EXPECT_TRUE(SuspectStrip::listFromVision(ordered_json(nullptr)).isEmpty());
    EXPECT_TRUE(OmrDetectedField::listFromVision(ordered_json(nullptr)).isEmpty());
    EXPECT_TRUE(SuspectStrip::listFromVision(ordered_json::array()).isEmpty());

    // Index 9 stays ahead of 2: the reader keeps array order and does not sort by question.
    const QList<SuspectStrip> strips =
        SuspectStrip::listFromVision(ordered_json::parse(R"([{"questionIndex": 9}, {"questionIndex": 2}])"));
    ASSERT_EQ(strips.size(), 2);
    EXPECT_EQ(strips[0].questionIndex, 9);
    EXPECT_EQ(strips[1].questionIndex, 2);

    const QList<OmrDetectedField> fields = OmrDetectedField::listFromVision(
        ordered_json::parse(R"([{"kind": "booklet"}, {"kind": "studentName"}])"));
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].kind, QStringLiteral("booklet"));
    EXPECT_EQ(fields[1].kind, QStringLiteral("studentName"));
}

TEST(VisionJson, WrongTypesFailWithATypeError) {
    // Selects which of the four readers a row goes through, so one table can cover single objects
    // and lists.
    enum class Reader { strip, strips, field, fields };
    // questionIndex is required, so a missing or null one fails, unlike the keys of a field.
    // Numbers that don't fit an int fail too: 4294967296 is 2^32, which a 32-bit int cannot hold.
    // Booleans and numeric strings are not converted.
    const struct {
        Reader reader;
        const char* json;
        const char* mentions;
    } cases[] = {
        {Reader::strip, R"({"kind": "double"})", "questionIndex"},
        {Reader::strip, R"({"questionIndex": null})", "questionIndex"},
        {Reader::strip, R"({"questionIndex": "3"})", "questionIndex"},
        {Reader::strip, R"({"questionIndex": true})", "questionIndex"},
        {Reader::strip, R"({"questionIndex": 1e20})", "questionIndex"},
        {Reader::strip, R"({"questionIndex": 1, "kind": 5})", "kind"},
        {Reader::strip, R"({"questionIndex": 1, "choices": "0,2"})", "choices"},
        {Reader::strip, R"({"questionIndex": 1, "choices": [0, "A"]})", "choices[1]"},
        {Reader::strip, R"({"questionIndex": 1, "levels": [0.5, true]})", "levels[1]"},
        {Reader::strip, R"([{"questionIndex": 1}])", "suspect"},
        {Reader::strips, R"({"questionIndex": 1})", "suspects"},
        {Reader::strips, R"("none")", "suspects"},
        {Reader::strips, R"([{"questionIndex": 1}, 5])", "suspects[1]"},
        {Reader::strips, R"([null])", "suspects[0]"},
        {Reader::strips, R"([{"questionIndex": 1}, {"questionIndex": "x"}])", "questionIndex"},
        {Reader::field, R"({"kind": 5})", "kind"},
        {Reader::field, R"({"label": ["a"]})", "label"},
        {Reader::field, R"({"value": 12345})", "value"},
        {Reader::field, R"({"columns": "10"})", "columns"},
        {Reader::field, R"({"rows": 4294967296})", "rows"},
        {Reader::field, R"({"markedCount": false})", "markedCount"},
        {Reader::field, R"({"suspectColumns": {}})", "suspectColumns"},
        {Reader::field, R"({"suspectColumns": [null]})", "suspectColumns[0]"},
        {Reader::fields, R"({"kind": "booklet"})", "detectedFields"},
        {Reader::fields, R"([[]])", "detectedFields[0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const ordered_json value = ordered_json::parse(c.json);
        // Just OmrJsonTypeError is caught, so another exception type escapes and fails the test by
        // itself.
        try {
            switch (c.reader) {
            case Reader::strip:
                SuspectStrip::fromVisionJson(value);
                break;
            case Reader::strips:
                SuspectStrip::listFromVision(value);
                break;
            case Reader::field:
                OmrDetectedField::fromVisionJson(value);
                break;
            case Reader::fields:
                OmrDetectedField::listFromVision(value);
                break;
            }
            // Reached when the reader returned normally, meaning it accepted a value it should
            // have rejected.
            ADD_FAILURE() << "no type error";
        } catch (const OmrJsonTypeError& error) {
            // This binding compiles only while OmrJsonTypeError derives publicly from
            // std::invalid_argument, which lets callers catch the standard type.
            const std::invalid_argument& base = error;
            // The quotes are part of the search, so the message must name the exact path.
            // "choices[1]" is not satisfied by a message that says only "choices", and list
            // elements are numbered from 0.
            EXPECT_NE(std::string(base.what()).find(std::string("\"") + c.mentions + "\""), std::string::npos)
                << error.what();
        }
    }
}

} // namespace
