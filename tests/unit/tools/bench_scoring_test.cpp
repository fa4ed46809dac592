/*
 * Checks the benchmark's scoring without starting an engine: a reading is built by hand or parsed
 * from text, compared with an expected sheet, and gathered into sets whose printed tables are
 * searched for exact rows. sheet() and reading() build the two sides that scoreSheet() compares,
 * and SetSummary::add() collects the scores that formatSet() and formatOverview() print. Other
 * tests write small CSV, template and truth files to a temporary folder and check the expected
 * sheets loaded from them. Questions and choices count from 0 in these structures, so choice 1 is
 * the letter B. The tests share no changing state and can run in any order.
 */
#include "bench_scoring.h"
#include "expected_sets.h"
#include "identity_scoring.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace bench;
namespace fs = std::filesystem;

namespace {

// Builds an expected sheet from its answers alone. The question count is taken before the vector
// is moved away, and the identity stays unknown until a test fills it in.
ExpectedSheet sheet(std::vector<ExpectedAnswer> answers) {
    ExpectedSheet s;
    s.questions = int(answers.size());
    s.answers = std::move(answers);
    return s;
}

// Builds a successful reading. The flagged numbers are question indexes from 0, and the suspect
// count equals the number of distinct flagged questions; parsed engine output can have more
// suspects than questions.
EngineReading reading(std::vector<std::optional<int>> choices, std::set<int> flagged) {
    EngineReading r;
    r.ok = true;
    r.detectedChoices = std::move(choices);
    r.suspectQuestions = flagged;
    r.suspectCount = int(flagged.size());
    return r;
}

// A folder that lives as long as the object. The name joins the process id and the object's
// address, so test programs running side by side, or two objects alive at once, get different
// folders.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("velumo-bench-test-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    TempDir() { fs::create_directories(path); }
    // Runs on leaving the test body, also when a failed ASSERT returns early.
    ~TempDir() { fs::remove_all(path); }
    // Creates missing parent folders, so a test can name a nested path directly. Binary mode keeps
    // the line endings exactly as written in the test.
    void write(const std::string& rel, const std::string& text) const {
        fs::create_directories((path / rel).parent_path());
        std::ofstream(path / rel, std::ios::binary) << text;
    }
};

// Short name for an empty choice, which means a blank or undecided question in the tables below.
const std::optional<int> none;

} // namespace

// Fixes the scoring rules on one-question sheets, so each row shows a single combination of truth,
// reading and flag.
TEST(BenchScoring, OneQuestionAtATime) {
    struct Case {
        const char* what;
        ExpectedAnswer truth;
        std::optional<int> read;
        bool flagged;
        int correct, wrongNotFlagged, mustReviewMissed;
    };
    // An answer is correct when the choice matches and, if the truth asks for review, the question
    // was flagged. A differing choice without a flag is a silent mistake; with a flag it is
    // neither correct nor silent. A missed review is counted separately, so a double mark read
    // silently as one choice scores 0, 1, 1.
    const std::vector<Case> cases = {
        {"right choice", {2, false}, 2, false, 1, 0, 0},
        {"right choice, flagged anyway", {2, false}, 2, true, 1, 0, 0},
        {"blank read as blank", {none, false}, none, false, 1, 0, 0},
        {"wrong and silent", {2, false}, 3, false, 0, 1, 0},
        {"wrong but flagged", {2, false}, 3, true, 0, 0, 0},
        {"mark missed, silent", {2, false}, none, false, 0, 1, 0},
        {"invented mark on a blank", {none, false}, 1, false, 0, 1, 0},
        {"must review, flagged, right", {1, true}, 1, true, 1, 0, 0},
        {"must review, right but not flagged", {1, true}, 1, false, 0, 0, 1},
        {"double mark flagged as none", {none, true}, none, true, 1, 0, 0},
        {"double mark read as one choice, silent", {none, true}, 0, false, 0, 1, 1},
        {"double mark read as one choice, flagged", {none, true}, 0, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The single question has index 0, so flagging it means passing the set {0}.
        const auto score =
            scoreSheet(sheet({c.truth}), reading({c.read}, c.flagged ? std::set<int>{0} : std::set<int>{}));
        EXPECT_EQ(score.correct, c.correct);
        EXPECT_EQ(score.wrongNotFlagged, c.wrongNotFlagged);
        EXPECT_EQ(score.mustReviewMissed, c.mustReviewMissed);
        // With one question, the sheet is fully correct exactly when that question is.
        EXPECT_EQ(score.fullyCorrect, c.correct == 1);
    }
}

TEST(BenchScoring, WholeSheetsAndSets) {
    // Four questions: two plain choices, a blank, and a choice that must be reviewed. The readings
    // below differ from this in one chosen way at a time.
    const auto truth = sheet({{0, false}, {1, false}, {none, false}, {3, true}});
    // Fewer choices than questions: the missing ones are blank.
    const auto shortRead = scoreSheet(truth, reading({0, 1}, {3}));
    EXPECT_EQ(shortRead.correct, 3);         // question 3 is blank in truth and (missing) read
    EXPECT_EQ(shortRead.wrongNotFlagged, 0); // question 4 is missing but flagged
    EXPECT_FALSE(shortRead.fullyCorrect);

    // A reading starts out as not ok, so leaving ok alone is enough to stand for a failed engine.
    EngineReading failed;
    failed.message = "decode_failed";
    const auto failedScore = scoreSheet(truth, failed);
    EXPECT_FALSE(failedScore.engineOk);
    // The blank third question earns nothing here, although an empty reading would match it: a
    // failed sheet gets no credit, and no silent mistakes either.
    EXPECT_EQ(failedScore.correct, 0);
    EXPECT_EQ(failedScore.wrongNotFlagged, 0);

    SetSummary set;
    set.name = "t";
    // This sheet gets 4 of 4; the next reads choice 2 where 1 is true, without a flag, and gets 3;
    // the failed one gets 0.
    set.add(scoreSheet(truth, reading({0, 1, none, 3}, {3})), "a.jpg", "");
    set.add(scoreSheet(truth, reading({0, 2, none, 3}, {3})), "b.jpg", "");
    set.add(failedScore, "c.jpg", "decode_failed");
    EXPECT_EQ(set.sheets, 3);
    EXPECT_EQ(set.failed, 1);
    // The failed sheet's 4 questions stay in the total, so an engine cannot raise its percentage
    // by giving up: 7 of 12 is 58.33 %.
    EXPECT_EQ(set.answers, 12);
    EXPECT_EQ(set.correct, 7);
    EXPECT_EQ(set.fullyCorrect, 1);
    EXPECT_EQ(set.wrongNotFlagged, 1);
    // One flag from each of the two sheets that were read.
    EXPECT_EQ(set.suspects, 2);
    // The times are unsorted on purpose. The middle values 20 and 10 give the ratio 2.00 below,
    // while plain averages of 20 and 11.67 would give 1.71.
    set.readMs = {30, 10, 20};
    set.decodeMs = {10, 5, 20};
    const auto table = formatSet(set);
    EXPECT_NE(table.find("| answers correct | 58.33 % |"), std::string::npos) << table;
    EXPECT_NE(table.find("| sheets fully correct | 33.33 % |"), std::string::npos);
    // 1 silent mistake in 12 answers, scaled to 10,000, is 833.33.
    EXPECT_NE(table.find("| wrong answers not flagged | 1 (833.33 per 10,000) |"), std::string::npos);
    EXPECT_NE(table.find("| read / decode | 2.00 |"), std::string::npos);
    EXPECT_NE(table.find("c.jpg: decode_failed"), std::string::npos);
    EXPECT_NE(formatOverview({set}).find("| t | 3 | 58.33 % |"), std::string::npos);

    // Generated sheets name how each question was marked; the table splits the results by it.
    auto named = sheet({{0, false, "single"}, {none, true, "double"}, {2, false, "single"}});
    SetSummary bySituation;
    // Both single marks are read right, and the double mark is read as choice 1 without a flag, so
    // the one silent mistake lands in the "double" row.
    bySituation.add(scoreSheet(named, reading({0, 1, 2}, {})), "d.jpg", "");
    EXPECT_EQ(bySituation.bySituation["single"].answers, 2);
    EXPECT_EQ(bySituation.bySituation["single"].correct, 2);
    EXPECT_EQ(bySituation.bySituation["double"].wrongNotFlagged, 1);
    // Question 1 is wrong and silent, question 2 is wrong but flagged. Both are listed as not
    // correct, but just the silent one as a wrong question.
    const auto detail = scoreSheet(named, reading({0, 1, 3}, {2}));
    EXPECT_EQ(detail.notCorrect, (std::vector<int>{1, 2}));
    EXPECT_EQ(detail.wrongQuestions, (std::vector<int>{1}));
    EXPECT_NE(formatSet(bySituation).find("| double | 1 | 0.00 % | 1 |"), std::string::npos);
}

// Identity fields are nested optionals: an empty outer value means the set does not know the
// field, an empty inner one that it is blank on the sheet. The score is 1 for exact, 0 for
// different and -1 for unknown.
TEST(BenchScoring, IdentityIsComparedOnlyWhereTheSetKnowsIt) {
    auto truth = sheet({{0, false}});
    truth.identity.studentNumber = std::optional<std::string>("0123456789");
    // The explicit inner type matters: it fills the outer optional with an empty inner one.
    // Assigning std::nullopt instead would mark the booklet as unknown.
    truth.identity.booklet = std::optional<std::string>(); // left blank on the sheet
    auto r = reading({0}, {});
    r.studentNumber = "0123456789";
    const auto score = scoreSheet(truth, r);
    EXPECT_EQ(score.studentNumber, 1);
    EXPECT_EQ(score.booklet, 1); // blank and not read: exact
    // The name was not set in the truth, so it is left out of the comparison and not counted as a
    // mistake.
    EXPECT_EQ(score.studentName, -1);
    r.booklet = "A";
    r.studentNumber = "0123456788";
    const auto wrong = scoreSheet(truth, r);
    EXPECT_EQ(wrong.studentNumber, 0);
    // A booklet read from a field that is blank on the sheet counts as wrong.
    EXPECT_EQ(wrong.booklet, 0);
    // A double-marked digit may be shown as "?" or left out of the value: the digits are compared.
    truth.identity.studentNumber = std::optional<std::string>("37?1");
    r.studentNumber = "371";
    EXPECT_EQ(scoreSheet(truth, r).studentNumber, 1);
    // Without the "?" the truth is 371, so an extra digit still makes the number differ.
    r.studentNumber = "3711";
    EXPECT_EQ(scoreSheet(truth, r).studentNumber, 0);
}

TEST(EngineOutput, LastLineIsTheResult) {
    // Covers log text before the result, an empty line, a Windows line ending and whole numbers
    // written as 2.0 or 1.0, which are taken as integers.
    const auto r = parseEngineOutput(
        "loading\n\n{\"status\":\"ok\",\"detectedChoices\":[0,null,2.0],\"suspects\":[{\"questionIndex\":1.0,"
        "\"kind\":\"double\"},{\"questionIndex\":1}],\"studentNumber\":\"  \",\"booklet\":\"B\"}\r\n");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.detectedChoices, (std::vector<std::optional<int>>{0, none, 2}));
    // Two suspects name the same question, so the set holds one entry while the count keeps both.
    EXPECT_EQ(r.suspectQuestions, std::set<int>{1});
    EXPECT_EQ(r.suspectCount, 2);
    EXPECT_FALSE(r.studentNumber); // blank text counts as none
    EXPECT_EQ(r.booklet, "B");

    // Pairs an output with a piece of text its error message must contain. In the third pair a
    // valid line comes before the broken one: the parser must not fall back to it.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"", "empty output"},
        {"{\"status\":\"error\",\"message\":\"decode_failed\"}", "decode_failed"},
        {"{\"status\":\"ok\"}\nnot json", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {"{\"status\":\"ok\",\"suspects\":[{\"kind\":\"double\"}]}", "bad output"},
        {"{\"status\":\"ok\",\"detectedChoices\":[\"A\"]}", "bad output"},
    };
    for (const auto& [text, message] : bad) {
        const auto failed = parseEngineOutput(text);
        EXPECT_FALSE(failed.ok) << text;
        EXPECT_NE(failed.message.find(message), std::string::npos) << failed.message;
    }
}

TEST(ExpectedSets, AnswerCellsAndCsv) {
    struct Cell {
        std::string text;
        int choices;
        std::optional<ExpectedAnswer> expected;
    };
    // An empty cell is a blank answer, one letter a choice, and several letters, in brackets or
    // not, a double mark to review. Letters beyond the number of choices give no answer at all, as
    // E does with 4 choices, and neither do digits.
    const std::vector<Cell> cells = {
        {"", 5, ExpectedAnswer{none, false}},
        {"B", 5, ExpectedAnswer{1, false}},
        {"[A|B]", 5, ExpectedAnswer{none, true}},
        {"A|C", 5, ExpectedAnswer{none, true}},
        {"BC", 4, ExpectedAnswer{none, true}},
        {"E", 4, std::nullopt},
        {"6", 5, std::nullopt},
        {"08", 5, std::nullopt},
    };
    for (const auto& c : cells) {
        const auto got = answerFromCell(c.text, c.choices);
        // Stops the test on a mismatch, so the fields below are compared just when both sides hold
        // an answer.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->choice, c.expected->choice) << c.text;
            EXPECT_EQ(got->mustReview, c.expected->mustReview) << c.text;
        }
    }
    // One text covers a comma inside quotes, doubled quotes, both kinds of line ending, empty
    // cells at the end of a row, a blank line that gives no row, and a last row without a line
    // ending.
    const auto rows = parseCsv("a,\"b,c\",\"say \"\"hi\"\"\"\r\n1,,\n\n2,3,4");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "b,c", "say \"hi\""}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "", ""}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"2", "3", "4"}));
}

TEST(ExpectedSets, OpenMcrResults) {
    TempDir dir;
    // The second row has no student number and leaves Q2 empty. The file has three question
    // columns, though five questions are asked for below.
    dir.write("output/results.csv", "Last Name,Student ID,Source File,Q1,Q2,Q3\n"
                                    "X,0123,a.jpg,B,[A|C],\n"
                                    "Y,,b.jpg,E,,D\n");
    std::string error;
    const auto sheets = openMcrSet(dir.path.string(), 5, 5, &error);
    ASSERT_EQ(sheets.size(), 2u) << error;
    // The results name just the file; the image is looked for in the input folder next to output.
    EXPECT_EQ(sheets[0].imagePath, (dir.path / "input" / "a.jpg").string());
    ASSERT_EQ(sheets[0].answers.size(), 5u);
    EXPECT_EQ(sheets[0].answers[0].choice, 1);
    EXPECT_TRUE(sheets[0].answers[1].mustReview);
    EXPECT_FALSE(sheets[0].answers[1].choice);
    EXPECT_FALSE(sheets[0].answers[2].choice);
    EXPECT_FALSE(sheets[0].answers[4].choice); // beyond the last column: blank
    EXPECT_EQ(sheets[0].identity.studentNumber, std::optional<std::optional<std::string>>("0123"));
    EXPECT_EQ(sheets[1].answers[2].choice, 3);
    // The arrow goes through the outer optional and has_value() asks the inner one: the column
    // exists, so the number is known to be blank.
    EXPECT_FALSE(sheets[1].identity.studentNumber->has_value());
    // A missing results file gives an empty list and an error that names the file, not an
    // exception.
    EXPECT_TRUE(openMcrSet((dir.path / "missing").string(), 5, 5, &error).empty());
    EXPECT_NE(error.find("results.csv"), std::string::npos);
}

TEST(ExpectedSets, OmrCheckerTemplatesPickTheMultipleChoiceColumns) {
    TempDir dir;
    // Labels such as "q1..2" stand for a range. Number blocks are left out, while the custom block
    // counts because its bubbles are letters.
    dir.write("s1/template.json", R"({"fieldBlocks": {
        "Roll": {"fieldType": "QTYPE_INT", "fieldLabels": ["roll1..4"]},
        "Int": {"fieldType": "QTYPE_INT", "fieldLabels": ["q3"]},
        "Mcq": {"fieldType": "QTYPE_MCQ4", "fieldLabels": ["q1..2", "q4"]},
        "Custom": {"bubbleValues": ["A", "B", "C", "D", "E"], "fieldLabels": ["q5"]}}})");
    dir.write("expected/test_run_s1__Results.csv",
              "\"file_id\",\"input_path\",\"Roll\",\"q1\",\"q2\",\"q3\",\"q4\",\"q5\"\n"
              "\"a.jpg\",\"samples/s1/batch/a.jpg\",\"1234\",\"B\",\"AD\",\"17\",\"\",\"E\"\n");
    // The results file carries the folder name s1, and the "samples/" at the start of its input
    // path is replaced by the folder passed in.
    std::string error;
    const auto sheets = omrCheckerSet(dir.path.string(), &error);
    ASSERT_EQ(sheets.size(), 1u) << error;
    const auto& s = sheets[0];
    EXPECT_EQ(s.imagePath, (dir.path / "s1" / "batch" / "a.jpg").string());
    EXPECT_EQ(s.questions, 4); // q1, q2, q4, q5; q3 is a number field
    // The blocks offer 4 and 5 choices; the sheet takes the larger number, or the E in q5 would be
    // out of range.
    EXPECT_EQ(s.choices, 5);
    ASSERT_EQ(s.answers.size(), 4u);
    EXPECT_EQ(s.answers[0].choice, 1);
    EXPECT_TRUE(s.answers[1].mustReview);
    // Positions follow the kept columns, not the question numbers: with q3 gone, index 2 is q4,
    // which is blank, and index 3 is q5.
    EXPECT_FALSE(s.answers[2].choice);
    EXPECT_EQ(s.answers[3].choice, 4);
}

TEST(ExpectedSets, TruthFiles) {
    TempDir dir;
    // Choices in a truth file already count from 0, so 3 stays 3. A null identity value means
    // blank on the sheet, not unknown.
    dir.write("scan_00001.truth.json", R"({"format": "velumo-sheet-truth", "image": "scan_00001.jpg",
        "questions": 2, "choices": 4,
        "answers": [{"question": 1, "choice": 3, "mustReview": false},
                    {"question": 2, "choice": null, "mustReview": true}],
        "studentNumber": "12", "studentName": null, "booklet": "C", "tcKimlikNo": null, "qrCode": "VELUMO;v=1"})");
    // States 3 questions but lists no answers. It sits in a subfolder, and loading the parent
    // folder must still give one sheet.
    dir.write("bad/scan_00002.truth.json",
              R"({"format": "velumo-sheet-truth", "image": "x.jpg", "questions": 3,
        "choices": 4, "answers": []})");
    std::string error;
    const auto set = generatedSet(dir.path.string(), &error);
    ASSERT_EQ(set.size(), 1u) << error;
    EXPECT_EQ(set[0].imagePath, (dir.path / "scan_00001.jpg").string());
    EXPECT_EQ(set[0].choices, 4);
    EXPECT_EQ(set[0].answers[0].choice, 3);
    EXPECT_TRUE(set[0].answers[1].mustReview);
    EXPECT_EQ(set[0].identity.booklet, std::optional<std::optional<std::string>>("C"));
    EXPECT_FALSE(set[0].identity.studentName->has_value());
    // The mismatch between the stated and the listed number of questions yields no sheets and an
    // error that says they differ.
    EXPECT_TRUE(generatedSet((dir.path / "bad").string(), &error).empty());
    EXPECT_NE(error.find("differ"), std::string::npos);
}

TEST(BenchScoring, ASheetIsNotReadWhenNothingUsableCameBackAndConditionsAreTalliedApart) {
    const auto truth = sheet({{0, false}, {1, false}, {none, false}});
    EngineReading failed;
    failed.message = "Görselde cevap formu bulunamadı";
    struct Case {
        const char* what;
        EngineReading read;
        bool notRead;
    };
    // A sheet counts as read once at least one answer is both filled in and unflagged, right or
    // wrong. That is why three wrong but plain choices count as read, and three correct but
    // flagged ones do not.
    const std::vector<Case> cases = {
        {"engine said no", failed, true},
        {"every answer empty", reading({none, none, none}, {}), true},
        {"every answer flagged", reading({0, 1, none}, {0, 1, 2}), true},
        {"read, one answer unflagged", reading({0, none, none}, {1, 2}), false},
        {"read, wrongly but plainly", reading({2, 2, 2}, {}), false},
    };
    SetSummary set;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto score = scoreSheet(truth, c.read);
        EXPECT_EQ(score.notRead, c.notRead);
        // The bend tally gets all five sheets and motionBlur just the three that were not read. A
        // sheet with two conditions is counted in both.
        set.add(score, "x.jpg", c.read.message,
                c.notRead ? std::vector<std::string>{"bend", "motionBlur"}
                          : std::vector<std::string>{"bend"});
    }
    EXPECT_EQ(set.notRead, 3);
    EXPECT_EQ(set.byCondition["bend"].sheets, 5);
    EXPECT_EQ(set.byCondition["bend"].notRead, 3);
    EXPECT_EQ(set.byCondition["motionBlur"].sheets, 3);
    EXPECT_EQ(set.byCondition["motionBlur"].notRead, 3);
    // Of the bend sheets the engine answered, "every empty" got the blank right (1), "every flagged"
    // two right and the blank (3), "one unflagged" two (0 and the blank), "wrongly" none.
    EXPECT_EQ(set.byCondition["bend"].answers, 15);
    EXPECT_EQ(set.byCondition["bend"].correct, 6);
    // In the order of the cases after the failed one: two marks missed silently, none, none, and
    // three wrong choices, the last of them invented on the blank.
    EXPECT_EQ(set.byCondition["bend"].wrongNotFlagged, 2 + 0 + 0 + 3);
    const auto table = formatSet(set);
    EXPECT_NE(table.find("| sheets not read | 3 of 5 (60.00 %) |"), std::string::npos) << table;
    // 6 of 15 answers give 40.00 %. One sheet of five is fully correct, the one with every answer
    // flagged, so a sheet can be fully correct and still count as not read.
    EXPECT_NE(table.find("| bend | 5 | 40.00 % | 20.00 % | 5 | 3 (60.00 %) |"), std::string::npos) << table;
    // The three sheets hold 9 answers, of which 0, 1 and 3 are correct: 4 of 9 is 44.44 %.
    EXPECT_NE(table.find("| motionBlur | 3 | 44.44 % |"), std::string::npos) << table;
    EXPECT_NE(formatOverview({set}).find("| 40.00 % | 20.00 % | 3 |"), std::string::npos);
}

// A roll-number form asks no answers: it is read when its number came back without a doubt.
TEST(BenchScoring, ASheetWithoutAnswersIsReadByItsIdentity) {
    ExpectedSheet truth = sheet({});
    truth.identity.studentNumber = std::optional<std::string>("A0188877Y");
    struct Case {
        const char* what;
        std::optional<std::string> number;
        bool doubt;
        bool notRead;
    };
    // The number's value plays no part here: a wrong number given without a doubt still counts as
    // read, while the right one with a doubt does not.
    const Case cases[] = {
        {"the number, sure", "A0188877Y", false, false},
        {"the number, with a doubt", "A0188877Y", true, true},
        {"another number, sure", "A0188877X", false, false},
        {"no number", std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        EngineReading r = reading({}, {});
        r.studentNumber = c.number;
        // The doubts are an array indexed by identity part, so the enum value has to be cast to an
        // index.
        r.identityDoubts[size_t(IdentityPart::studentNumber)] = c.doubt;
        EXPECT_EQ(scoreSheet(truth, r).notRead, c.notRead) << c.what;
    }
}

TEST(ExpectedSets, HardSheetsCarryTheirConditions) {
    TempDir dir;
    // The JSON is left open here; each file adds its image and conditions and closes the braces.
    // The answer has no question number and there are no identity fields, and the sheets must load
    // all the same.
    const std::string base = R"({"format":"velumo-sheet-truth","questions":1,"choices":5,
        "answers":[{"choice":0,"mustReview":false}],)";
    dir.write("a.truth.json",
              base + R"("image":"a.jpg","conditions":{"kind":"photo-hard","names":["bend","cornerOut"]}})");
    dir.write("b.truth.json", base + R"("image":"b.jpg","conditions":{"kind":"photo-hard","names":[]}})");
    dir.write("c.truth.json", base + R"("image":"c.jpg","conditions":{"kind":"photo"}})");
    std::string error;
    // The checks below go by position and so rely on the sheets coming back in file name order.
    const auto set = generatedSet(dir.path.string(), &error);
    ASSERT_EQ(set.size(), 3u) << error;
    EXPECT_EQ(set[0].conditions, (std::vector<std::string>{"bend", "cornerOut"}));
    EXPECT_EQ(set[1].conditions, std::vector<std::string>{"none"}); // the hard set's own reference
    EXPECT_TRUE(set[2].conditions.empty());                         // an ordinary photo: no table
}

// Unlike the exact or not exact score, an outcome also weighs doubt: whether the truth calls for
// one and whether the engine raised one.
TEST(BenchScoring, IdentityOutcomes) {
    using O = IdentityOutcome;
    using P = IdentityPart;
    const std::optional<std::string> blank;
    // Two fields look alike: doubtful says that the truth calls for a doubt, doubt that the engine
    // reported one.
    struct Case {
        const char* what;
        P part;
        std::optional<std::string> truth;
        bool doubtful;
        std::optional<std::string> read;
        bool doubt;
        O outcome;
    };
    // A matching value is correct when the doubt is there as called for, correctFlagged when it
    // was raised needlessly, and wrongNotFlagged when a needed doubt is absent. A differing value
    // is flagged or wrongNotFlagged by the engine's doubt alone. Student numbers are compared by
    // their digits, so "28 84" matches "2884", while a name's "?" is an ordinary character. An
    // unread number with a doubt is flagged, but an unread QR code is missing even then.
    const std::vector<Case> cases = {
        {"number read", P::studentNumber, "351", false, "351", false, O::correct},
        {"short number flagged needlessly", P::studentNumber, "351", false, "351", true, O::correctFlagged},
        {"double mark left out and flagged", P::studentNumber, "37?1", true, "371", true, O::correct},
        {"double mark shown as ? and flagged", P::studentNumber, "37?1", true, "37?1", true, O::correct},
        {"skipped digit as a space, flagged", P::studentNumber, "28 84", true, "2884", true, O::correct},
        {"double mark read as one digit, silent", P::studentNumber, "37?1", true, "371", false,
         O::wrongNotFlagged},
        {"wrong digit, flagged", P::studentNumber, "351", false, "357", true, O::flagged},
        {"wrong digit, silent", P::studentNumber, "351", false, "357", false, O::wrongNotFlagged},
        {"not read", P::studentNumber, "351", false, blank, false, O::missing},
        {"not read, flagged", P::studentNumber, "351", false, blank, true, O::flagged},
        {"invented on a blank field", P::booklet, blank, true, "A", false, O::wrongNotFlagged},
        {"blank booklet flagged", P::booklet, blank, true, blank, true, O::correct},
        {"a name's ? is compared as it is", P::studentName, "ALİ", false, "AL?", true, O::flagged},
        {"T.C. failing its check, flagged", P::tcKimlikNo, "77353251094", true, "77353251094", true,
         O::correct},
        {"T.C. failing its check, silent", P::tcKimlikNo, "77353251094", true, "77353251094", false,
         O::wrongNotFlagged},
        {"QR read", P::qrCode, "VELUMO;v=1", false, "VELUMO;v=1", false, O::correct},
        {"QR not read", P::qrCode, "VELUMO;v=1", false, blank, true, O::missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The truth is wrapped in an outer optional that is filled even for a blank field; a bare
        // empty one would give unknown, as the last check shows.
        EXPECT_EQ(scoreIdentity(c.part, {std::optional<std::optional<std::string>>(c.truth), c.doubtful},
                                {c.read, c.doubt}),
                  c.outcome);
    }
    EXPECT_EQ(scoreIdentity(P::booklet, {}, {"A", false}), O::unknown); // the set does not know it
}

TEST(BenchScoring, IdentityDoubtsOfTheEngineAndTheTruth) {
    // Doubt comes from a non-empty list of suspect columns. The name has no such list and the
    // booklet an empty one, so neither is in doubt. The identity number has no field entry, just
    // the failed validity value.
    const auto engine =
        nlohmann::json::parse(R"({"status": "ok", "tcKimlikNo": "12345678901", "tcKimlikValid": false,
      "detectedFields": [{"kind": "studentNumber", "value": "12", "suspectColumns": [4]},
                         {"kind": "studentName", "value": "ALİ"},
                         {"kind": "booklet", "value": "", "suspectColumns": []}]})");
    const auto doubts = engineDoubts(engine);
    EXPECT_TRUE(doubts[size_t(IdentityPart::studentNumber)]);
    EXPECT_FALSE(doubts[size_t(IdentityPart::studentName)]);
    EXPECT_FALSE(doubts[size_t(IdentityPart::booklet)]);
    EXPECT_TRUE(doubts[size_t(IdentityPart::tcKimlikNo)]); // by its failing check alone

    // 10000000146 passes the identity number's check: digits 1, 3, 5, 7 and 9 add up to 2, times 7
    // is 14, less 0 for the even places leaves 4 as the tenth digit, and the first ten add up to
    // 6, the eleventh. So no doubt is due, while the "?" in the name and the null booklet call for
    // one.
    const auto truth = nlohmann::json::parse(R"({"studentNumber": "351", "studentName": "AYŞE ŞAHİ?",
      "booklet": null, "tcKimlikNo": "10000000146"})");
    const auto asked = truthDoubts(truth);
    EXPECT_FALSE(asked[size_t(IdentityPart::studentNumber)]); // a short number is no doubt
    EXPECT_TRUE(asked[size_t(IdentityPart::studentName)]);
    EXPECT_TRUE(asked[size_t(IdentityPart::booklet)]);
    EXPECT_FALSE(asked[size_t(IdentityPart::tcKimlikNo)]);
    // A space inside the number marks a skipped digit, and an identity number of ten digits is one
    // short, so both call for a doubt.
    const auto gaps =
        truthDoubts(nlohmann::json::parse(R"({"studentNumber": "28 84", "tcKimlikNo": "1000000014"})"));
    EXPECT_TRUE(gaps[size_t(IdentityPart::studentNumber)]);
    EXPECT_TRUE(gaps[size_t(IdentityPart::tcKimlikNo)]);
}

TEST(BenchScoring, IdentityTableByCondition) {
    auto truth = sheet({{0, false}});
    truth.identity.studentNumber = std::optional<std::string>("351");
    truth.identity.qrCode = std::optional<std::string>("VELUMO;v=1");
    auto right = reading({0}, {});
    right.studentNumber = "351";
    right.qrCode = "VELUMO;v=1";
    // Copied from the right reading, so the student number is the one thing that differs and the
    // QR code still matches.
    auto wrong = right;
    wrong.studentNumber = "357";
    SetSummary set;
    set.add(scoreSheet(truth, right), "a.jpg", "", {"bend"});
    set.add(scoreSheet(truth, wrong), "b.jpg", "", {"bend"});
    // Left as created: not ok and without values, so its known fields count as missing and not as
    // silent mistakes.
    EngineReading failed;
    set.add(scoreSheet(truth, failed), "c.jpg", "not ok", {"motionBlur"});
    const auto& number = set.identity[size_t(IdentityPart::studentNumber)];
    EXPECT_EQ(number.known, 3);
    EXPECT_EQ(number.correct, 1);
    EXPECT_EQ(number.wrongNotFlagged, 1);
    EXPECT_EQ(number.missing, 1); // the failed read
    const auto table = formatSet(set);
    // Three sheets know the number and one read it right, 33.33 %. The last two columns are the
    // missing one and the silent mistake.
    EXPECT_NE(table.find("| student no. | 3 | 33.33 % | 0 | 0 | 1 | 1 |"), std::string::npos) << table;
    // The bend row leaves out the failed sheet: both QR codes match, and one of two student
    // numbers does. The closing 1 is the silent mistake, as nothing is missing under this
    // condition.
    EXPECT_NE(table.find("| bend | 100.00 % · 0 · 0 · 0 · 0 | 50.00 % · 0 · 0 · 0 · 1 |"), std::string::npos)
        << table;
}
