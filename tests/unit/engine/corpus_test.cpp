// Regression over real sheets in tests/corpus: each case lists its expected answers and the minimum
// number that must be read right, so that a better engine raises the bar and a worse one fails.

#include "run_program.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Maps A to J onto 0 to 9 and skips every other character, so "BD" gives {1, 3}. A text without
// such letters gives an empty set, which the test takes as a question left blank.
std::set<int> lettersToChoices(const std::string& text) {
    std::set<int> out;
    for (char c : text) {
        if (c >= 'A' && c <= 'J') {
            out.insert(c - 'A');
        }
    }
    return out;
}

} // namespace

class Corpus : public ::testing::TestWithParam<std::string> {};

// Runs the program once per sheet and sums the results over the whole case, so the limits from
// expected.json apply to the case and not to a single sheet.
TEST_P(Corpus, ReadsAtLeastTheRecordedShare) {
    const fs::path dir = fs::path(VELUMO_CORPUS_DIR) / GetParam();
    std::ifstream in(dir / "expected.json");
    ASSERT_TRUE(in.good());
    const Json doc = Json::parse(in);
    // The process id keeps test processes running side by side out of each other's output; the
    // sheets of one case share the directory in turn.
    const fs::path out = fs::temp_directory_path() / ("bubblescope_corpus_" + std::to_string(::getpid()));
    int correct = 0, wrongUnflagged = 0, total = 0;
    for (const auto& sheet : doc["sheets"]) {
        // Counts per sheet where a case mixes exams, else the case's own.
        const int questions =
            sheet.contains("questions") ? sheet["questions"].get<int>() : doc["questions"].get<int>();
        const int choices =
            sheet.contains("choices") ? sheet["choices"].get<int>() : doc["choices"].get<int>();
        const ProgramRun run = runBubblescope(
            {"--input", (dir / sheet["image"].get<std::string>()).string(), "--out-dir", out.string(),
             "--questions", std::to_string(questions), "--choices", std::to_string(choices)});
        // Stops the case here, since the lookups below need an object with a successful result.
        ASSERT_TRUE(run.last.is_object()) << run.stdoutText;
        ASSERT_EQ(run.last["status"], "ok") << sheet["image"];
        // Keyed by the zero-based question index, the same numbering as q below; only the failure
        // message adds one.
        std::map<int, Json> suspects;
        for (const auto& s : run.last["suspects"]) {
            suspects[s["questionIndex"].get<int>()] = s;
        }
        const auto& answers = sheet["answers"];
        for (std::size_t q = 0; q < answers.size(); ++q) {
            ++total;
            const std::set<int> want = lettersToChoices(answers[q].get<std::string>());
            const Json& got = run.last["detectedChoices"][q];
            const auto flagged = suspects.find(static_cast<int>(q));
            bool ok = false;
            // For several expected letters the flag alone decides, and detectedChoices is not
            // consulted. With "BD" expected, a double listing 1 and 3 in either order passes,
            // while one listing 1, 2 and 3 fails.
            if (want.size() > 1) {
                // A multiple mark is right when it is reported as a double with exactly those choices.
                ok = flagged != suspects.end() && flagged->second["kind"] == "double" &&
                     std::set<int>(flagged->second["choices"].begin(), flagged->second["choices"].end()) ==
                         want;
            } else {
                // A blank must be read as null, and a single "C" as the integer 2. A right reading
                // counts even if it is also flagged as suspect.
                ok = want.empty() ? got.is_null()
                                  : (got.is_number_integer() && want.count(got.get<int>()) == 1);
            }
            correct += ok ? 1 : 0;
            // A wrong answer that carries a flag only lowers the correct count; one without a flag
            // is also reported by itself, and the loop goes on to the next question.
            if (!ok && flagged == suspects.end()) {
                ++wrongUnflagged;
                ADD_FAILURE() << sheet["image"] << " question " << q + 1 << ": expected " << answers[q]
                              << ", read " << got << " without a flag";
            }
        }
    }
    fs::remove_all(out);
    RecordProperty("correct", correct);
    EXPECT_GE(correct, doc["minimumCorrectAnswers"].get<int>()) << correct << " of " << total;
    EXPECT_LE(wrongUnflagged, doc["maximumWrongUnflagged"].get<int>());
}

INSTANTIATE_TEST_SUITE_P(Cases, Corpus, ::testing::Values("open-mcr", "generated-scans", "omrchecker"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Test names may not contain hyphens, so open-mcr shows as open_mcr.
                             // Only this copy changes, because the parameter itself must still
                             // match the directory name.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
