#pragma once
// Scoring an engine's reading against what the sheet really says, and adding it up per set.
//
// An answer is correct when the engine's choice equals the truth and, where the truth says a
// person must look (double mark, erasure beside a mark, a "maybe" fill), the engine flagged the
// question as a suspect. "Wrong and not flagged" is a choice that differs from the truth on a
// question the engine did not flag: the one error nobody would catch.

#include "identity_scoring.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bench {

struct ExpectedAnswer {
    std::optional<int> choice; // 0-based; none = blank or no single intended answer
    bool mustReview = false;
    std::string situation; // generated sheets: how the question was marked ("single", "double", ...)
};

// Per kind of marking: how often the engine got it right, and how often silently wrong.
struct SituationTally {
    long answers = 0;
    long correct = 0;
    long wrongNotFlagged = 0;
};

struct ExpectedIdentity {
    // Each is set only when the set knows it; the inner optional is none for "left blank".
    std::optional<std::optional<std::string>> studentNumber, studentName, booklet, tcKimlikNo, qrCode;
    std::array<bool, identityPartCount> doubtful{}; // by IdentityPart: the sheet itself asks a look
};

struct ExpectedSheet {
    std::string imagePath;
    // Sheets of the hard generated kinds: what made each one hard ("bend", "motionBlur"; "none").
    std::vector<std::string> conditions;
    int questions = 0;
    int choices = 5;
    std::vector<ExpectedAnswer> answers; // size == questions
    // Where each answer lies in the engine's detectedChoices (a layout numbers its questions itself,
    // with gaps where it prints other fields); empty: answer i at i.
    std::vector<int> readAt;
    // A layout file the engine reads the sheet with (`--layout`); its counts then come from the layout.
    std::string layout;
    ExpectedIdentity identity;
};

struct EngineReading {
    bool ok = false;
    std::string message; // why not ok
    std::vector<std::optional<int>> detectedChoices;
    std::set<int> suspectQuestions; // 0-based question indices
    int suspectCount = 0;
    std::optional<std::string> studentNumber, studentName, booklet, tcKimlikNo, qrCode;
    std::array<bool, identityPartCount> identityDoubts{}; // by IdentityPart
};

// Reads the engine's standard output: the last non-empty line must be one JSON object.
EngineReading parseEngineOutput(const std::string& standardOutput);

struct SheetScore {
    bool engineOk = false;
    int answers = 0;
    int correct = 0;
    int wrongNotFlagged = 0;
    int mustReviewMissed = 0; // truth says "look", engine did not flag
    int suspects = 0;
    bool fullyCorrect = false;
    // Nothing a teacher could use came back: the engine failed, or every answer is empty or flagged.
    bool notRead = false;
    // Identity: 1 exact, 0 not, -1 unknown for this set.
    int studentNumber = -1, studentName = -1, booklet = -1, tcKimlikNo = -1, qrCode = -1;
    std::array<IdentityOutcome, identityPartCount> identity{}; // by IdentityPart
    std::map<std::string, SituationTally> bySituation; // only answers that name a situation
    std::vector<int> notCorrect;                       // 0-based questions that did not count as correct
    std::vector<int> wrongQuestions;                   // 0-based questions wrong and not flagged
};

SheetScore scoreSheet(const ExpectedSheet& expected, const EngineReading& reading);

// One condition's share of a set of hard sheets (a sheet with two conditions counts under both).
struct ConditionTally {
    int sheets = 0;
    long answers = 0;
    long correct = 0;
    int fullyCorrect = 0;
    long wrongNotFlagged = 0;
    int notRead = 0;
    std::array<IdentityTally, identityPartCount> identity{};
};

struct SetSummary {
    std::string name;
    int sheets = 0;
    int failed = 0;
    long answers = 0;
    long correct = 0;
    int fullyCorrect = 0;
    int notRead = 0;
    long wrongNotFlagged = 0;
    long mustReviewMissed = 0;
    long suspects = 0;
    int identityKnown[5] = {0, 0, 0, 0, 0};
    int identityExact[5] = {0, 0, 0, 0, 0};
    std::array<IdentityTally, identityPartCount> identity{}; // by IdentityPart, failed reads included
    std::vector<double> readMs;   // whole engine process, sequential sample on one core
    std::vector<double> decodeMs; // decoding the same files, same core
    std::map<std::string, SituationTally> bySituation;
    std::map<std::string, ConditionTally> byCondition;
    std::vector<std::string> failures; // first few "file: message"

    void add(const SheetScore& score, const std::string& file, const std::string& message,
             const std::vector<std::string>& conditions = {});
};

double median(std::vector<double> values);
// A Markdown table of one set.
std::string formatSet(const SetSummary& set);
// The identity fields of one set: overall and by condition (empty when the set knows none).
std::string formatIdentity(const SetSummary& set);
// One row per set, for pasting into a report.
std::string formatOverview(const std::vector<SetSummary>& sets);

} // namespace bench
