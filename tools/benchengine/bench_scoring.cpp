/*
 * Turns the last line an engine printed into a reading, scores that reading against the expected
 * sheet, and adds the scores up into Markdown tables. The path is parseEngineOutput, scoreSheet,
 * SetSummary::add, then formatSet or formatOverview. A reading that is not ok still gets a score,
 * so a failed sheet stays in the totals that the percentages divide by. SetSummary::add leaves
 * readMs and decodeMs alone; they have to be filled separately before formatting, or the medians
 * come out as 0.
 */
#include "bench_scoring.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

namespace bench {
namespace {

using json = nlohmann::json;

// A field that is absent, null or not a string gives none instead of throwing, so
// parseEngineOutput can call this outside its try blocks. Spaces and tabs are cut at both ends
// only: "  Ada B " gives "Ada B".
std::optional<std::string> text(const json& o, const char* key) {
    // The order matters: operator[] on a const json object must not be given a key the object
    // lacks.
    if (!o.contains(key) || !o[key].is_string())
        return std::nullopt;
    std::string s = o[key].get<std::string>();
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt; // an empty text counts as none, as the application reads it
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// 1 the same value (digit fields on their digits: a "?" or a gap may be shown or left out), 0 not,
// -1 unknown for this set.
int same(IdentityPart part, const std::optional<std::optional<std::string>>& truth,
         const std::optional<std::string>& read) {
    if (!truth)
        return -1;
    return sameIdentityValue(part, *truth, read) ? 1 : 0;
}

// 37 of 40 gives "92.50 %". A whole of 0 gives a dash, which keeps "nothing to measure" apart from
// a true 0 %.
std::string percent(long part, long whole) {
    if (whole == 0)
        return "—";
    char b[32];
    std::snprintf(b, sizeof b, "%.2f %%", 100.0 * double(part) / double(whole));
    return b;
}

std::string number(double v, int decimals) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

} // namespace

EngineReading parseEngineOutput(const std::string& out) {
    EngineReading r;
    std::string last;
    std::istringstream lines(out);
    // Each non-blank line replaces the one before, so log lines printed ahead of the result are
    // ignored. The "\r" is trimmed too, for output with Windows line ends.
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos)
            last = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    }
    if (last.empty()) {
        r.message = "empty output";
        return r;
    }
    json o;
    try {
        o = json::parse(last);
    } catch (const json::exception& e) {
        r.message = std::string("last line is not JSON: ") + e.what();
        return r;
    }
    if (!o.is_object()) {
        r.message = "last line is not a JSON object";
        return r;
    }
    // A missing status, or one that is not a string, counts as a failure as well. From here back
    // to the top, each early return leaves ok false and gives the reason in message.
    if (!o.contains("status") || o["status"] != "ok") {
        r.message =
            o.contains("message") && o["message"].is_string() ? o["message"].get<std::string>() : "not ok";
        return r;
    }
    // Values of the wrong type make get or at throw, which ends as "bad output". Choices found
    // before that stay in the reading, but scoreSheet returns on a reading that is not ok before
    // it looks at them.
    try {
        // A null choice is pushed as none rather than skipped, so later choices keep their
        // positions. Numbers are read as double and cut to int: 2 and 2.0 both give 2.
        if (o.contains("detectedChoices") && !o["detectedChoices"].is_null())
            for (const auto& c : o.at("detectedChoices"))
                r.detectedChoices.push_back(c.is_null() ? std::nullopt
                                                        : std::optional<int>(int(c.get<double>())));
        if (o.contains("suspects") && !o["suspects"].is_null())
            for (const auto& s : o.at("suspects")) {
                // The set drops repeats while the counter does not: two suspects on question 7
                // give one flagged question and a suspectCount of 2.
                r.suspectQuestions.insert(int(s.at("questionIndex").get<double>()));
                ++r.suspectCount;
            }
    } catch (const json::exception& e) {
        r.message = std::string("bad output: ") + e.what();
        return r;
    }
    r.studentNumber = text(o, "studentNumber");
    r.studentName = text(o, "studentName");
    r.booklet = text(o, "booklet");
    r.tcKimlikNo = text(o, "tcKimlikNo");
    r.qrCode = text(o, "qrCode");
    r.identityDoubts = engineDoubts(o);
    // Set last, so that ok is true only when all the steps above went through.
    r.ok = true;
    return r;
}

// Compares answer by answer, then identity field by field. When readAt is not empty it must hold
// an index for every answer, because it is read without a length check.
SheetScore scoreSheet(const ExpectedSheet& expected, const EngineReading& reading) {
    SheetScore s;
    s.answers = int(expected.answers.size());
    s.engineOk = reading.ok;
    // Starts as true; a single choice that was read and not flagged clears it in the loop below.
    s.notRead = true;
    if (!reading.ok) {
        // A failed read is reported to the user as such: nothing silently wrong, nothing read.
        const auto& t = expected.identity;
        // Indexed by the numeric value of IdentityPart, so the order of these pointers must follow
        // that enum. The second list further down has the same order for the same reason.
        const std::optional<std::optional<std::string>>* truths[identityPartCount] = {
            &t.qrCode, &t.studentNumber, &t.studentName, &t.booklet, &t.tcKimlikNo};
        // Only the outer optional is tested: a field the truth knows to be blank is also scored as
        // missing when the read failed, while a field the set knows nothing about stays unknown.
        for (int i = 0; i < identityPartCount; ++i)
            s.identity[size_t(i)] = *truths[i] ? IdentityOutcome::missing : IdentityOutcome::unknown;
        return s;
    }
    s.suspects = reading.suspectCount;
    for (int i = 0; i < s.answers; ++i) {
        const auto& truth = expected.answers[i];
        // With readAt {0, 1, 5} the third answer is looked up at position 5. The suspects use the
        // engine's numbering too, so the flag is looked up with the same index.
        const int at = expected.readAt.empty() ? i : expected.readAt[i];
        // An engine list that is too short counts as blank for the answers beyond its end.
        const std::optional<int> read =
            at < int(reading.detectedChoices.size()) ? reading.detectedChoices[at] : std::nullopt;
        const bool flagged = reading.suspectQuestions.count(at) > 0;
        const bool sameChoice = read == truth.choice;
        // Say the truth is choice 2 and must be reviewed. Read as 2 without a flag, it is neither
        // correct nor silently wrong, and adds to mustReviewMissed. Read as 3 with a flag, it is
        // not correct but not silently wrong either. Read as 3 without a flag, it is silently
        // wrong and also a missed review.
        const bool correct = sameChoice && (!truth.mustReview || flagged);
        const bool silentlyWrong = !sameChoice && !flagged;
        if (!correct)
            s.notCorrect.push_back(i);
        if (silentlyWrong)
            s.wrongQuestions.push_back(i);
        s.correct += correct ? 1 : 0;
        s.wrongNotFlagged += silentlyWrong ? 1 : 0;
        // An empty situation is left out of the tallies, so their sums can be smaller than the
        // sheet's totals.
        if (!truth.situation.empty()) {
            auto& tally = s.bySituation[truth.situation];
            ++tally.answers;
            tally.correct += correct ? 1 : 0;
            tally.wrongNotFlagged += silentlyWrong ? 1 : 0;
        }
        if (truth.mustReview && !flagged)
            ++s.mustReviewMissed;
        if (read && !flagged)
            s.notRead = false;
    }
    s.fullyCorrect = s.correct == s.answers;
    // These five compare the values alone and ignore doubts; the outcomes from scoreIdentity below
    // also take in whether the sheet and the engine called a field doubtful.
    s.studentNumber = same(IdentityPart::studentNumber, expected.identity.studentNumber, reading.studentNumber);
    s.studentName = same(IdentityPart::studentName, expected.identity.studentName, reading.studentName);
    s.booklet = same(IdentityPart::booklet, expected.identity.booklet, reading.booklet);
    s.tcKimlikNo = same(IdentityPart::tcKimlikNo, expected.identity.tcKimlikNo, reading.tcKimlikNo);
    s.qrCode = same(IdentityPart::qrCode, expected.identity.qrCode, reading.qrCode);
    const auto& truth = expected.identity;
    const std::optional<std::optional<std::string>>* truths[identityPartCount] = {
        &truth.qrCode, &truth.studentNumber, &truth.studentName, &truth.booklet, &truth.tcKimlikNo};
    const std::optional<std::string>* reads[identityPartCount] = {
        &reading.qrCode, &reading.studentNumber, &reading.studentName, &reading.booklet, &reading.tcKimlikNo};
    for (int i = 0; i < identityPartCount; ++i)
        s.identity[size_t(i)] = scoreIdentity(IdentityPart(i), {*truths[i], truth.doubtful[size_t(i)]},
                                              {*reads[i], reading.identityDoubts[size_t(i)]});
    // A sheet that asks no answers (a roll-number form) is read when some identity value came back
    // without a doubt, as an answer sheet is read when some answer did.
    if (s.answers == 0)
        s.notRead = std::none_of(s.identity.begin(), s.identity.end(), [](IdentityOutcome o) {
            return o == IdentityOutcome::correct || o == IdentityOutcome::wrongNotFlagged;
        });
    return s;
}

// Call it once per sheet, failed ones included. With two sheets of 40 answers, one failed and one
// perfect, the set shows 40 of 80 correct, or 50 %.
void SetSummary::add(const SheetScore& score, const std::string& file, const std::string& message,
                     const std::vector<std::string>& conditions) {
    ++sheets;
    answers += score.answers;
    notRead += score.notRead ? 1 : 0;
    // Done before the early return for failed reads, so that their missing fields count in the
    // identity table.
    for (int i = 0; i < identityPartCount; ++i)
        identity[size_t(i)].add(score.identity[size_t(i)]);
    // The whole sheet is added under each of its conditions, so the condition rows can sum to more
    // than the set. This also runs before the early return, and a failed sheet lowers its
    // conditions' percentages.
    for (const auto& name : conditions) {
        auto& tally = byCondition[name];
        ++tally.sheets;
        tally.answers += score.answers;
        tally.notRead += score.notRead ? 1 : 0;
        for (int i = 0; i < identityPartCount; ++i)
            tally.identity[size_t(i)].add(score.identity[size_t(i)]);
        if (score.engineOk) {
            tally.correct += score.correct;
            tally.fullyCorrect += score.fullyCorrect ? 1 : 0;
            tally.wrongNotFlagged += score.wrongNotFlagged;
        }
    }
    if (!score.engineOk) {
        ++failed;
        // Only the first five messages are kept for the report; failed goes on counting.
        if (failures.size() < 5)
            failures.push_back(file + ": " + message);
        return;
    }
    correct += score.correct;
    fullyCorrect += score.fullyCorrect ? 1 : 0;
    wrongNotFlagged += score.wrongNotFlagged;
    mustReviewMissed += score.mustReviewMissed;
    suspects += score.suspects;
    for (const auto& [name, tally] : score.bySituation) {
        auto& sum = bySituation[name];
        sum.answers += tally.answers;
        sum.correct += tally.correct;
        sum.wrongNotFlagged += tally.wrongNotFlagged;
    }
    // This order is shared with the names in formatSet and the columns in formatOverview, so
    // change all three together. It is not the IdentityPart order, which starts with the QR code.
    const int identity[5] = {score.studentNumber, score.studentName, score.booklet, score.tcKimlikNo,
                             score.qrCode};
    for (int i = 0; i < 5; ++i)
        if (identity[i] >= 0) {
            ++identityKnown[i];
            identityExact[i] += identity[i];
        }
}

// The five figures come in the order that the heading of the condition table in formatIdentity
// spells out.
static std::string identityCell(const IdentityTally& t) {
    if (t.known == 0)
        return "—";
    return percent(t.correct, t.known) + " · " + std::to_string(t.correctFlagged) + " · " +
           std::to_string(t.flagged) + " · " + std::to_string(t.missing) + " · " + std::to_string(t.wrongNotFlagged);
}

std::string formatIdentity(const SetSummary& s) {
    const auto known = [](const std::array<IdentityTally, identityPartCount>& tallies) {
        return std::any_of(tallies.begin(), tallies.end(), [](const IdentityTally& t) { return t.known > 0; });
    };
    // Returning nothing here lets formatSet append the result without a check of its own.
    if (!known(s.identity))
        return {};
    std::ostringstream o;
    o << "\n| identity | known | correct | right but flagged | flagged | not read | wrong not flagged "
         "|\n|---|---|---|---|---|---|---|\n";
    for (int i = 0; i < identityPartCount; ++i) {
        const auto& t = s.identity[size_t(i)];
        if (t.known)
            o << "| " << identityPartName(IdentityPart(i)) << " | " << t.known << " | " << percent(t.correct, t.known)
              << " | " << t.correctFlagged << " | " << t.flagged << " | " << t.missing << " | " << t.wrongNotFlagged
              << " |\n";
    }
    if (!s.byCondition.empty()) {
        o << "\n| condition (identity: correct · right but flagged · flagged · not read · wrong not flagged)";
        for (int i = 0; i < identityPartCount; ++i)
            o << " | " << identityPartName(IdentityPart(i));
        // Six dividers: the condition column plus five identity parts. Another part would need
        // another divider, or the table breaks.
        o << " |\n|---|---|---|---|---|---|\n";
        for (const auto& [name, t] : s.byCondition) {
            if (!known(t.identity))
                continue;
            o << "| " << name;
            for (int i = 0; i < identityPartCount; ++i)
                o << " | " << identityCell(t.identity[size_t(i)]);
            o << " |\n";
        }
    }
    return o.str();
}

// Takes a copy because it sorts. {3, 1, 2} gives 2 and {4, 1, 2, 3} gives 2.5; an empty list gives
// 0, which the callers treat as "no ratio".
double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string formatSet(const SetSummary& s) {
    std::ostringstream o;
    const double read = median(s.readMs), decode = median(s.decodeMs);
    const char* names[5] = {"student number exact", "name exact", "booklet exact", "T.C. exact",
                            "QR decoded"};
    o << "\n### " << s.name << "\n\n| measure | value |\n|---|---|\n";
    o << "| sheets | " << s.sheets << " (engine failed on " << s.failed << ") |\n";
    o << "| answers | " << s.answers << " |\n";
    o << "| answers correct | " << percent(s.correct, s.answers) << " |\n";
    o << "| sheets fully correct | " << percent(s.fullyCorrect, s.sheets) << " |\n";
    o << "| sheets not read | " << s.notRead << " of " << s.sheets << " (" << percent(s.notRead, s.sheets) << ") |\n";
    // 3 silent errors in 8,000 answers give 3.75. The answers of failed sheets are part of the
    // divisor.
    o << "| wrong answers not flagged | " << s.wrongNotFlagged << " ("
      << (s.answers ? number(1e4 * double(s.wrongNotFlagged) / double(s.answers), 2) : "—")
      << " per 10,000) |\n";
    o << "| must-review answers not flagged | " << s.mustReviewMissed << " |\n";
    o << "| suspects raised | " << s.suspects << " |\n";
    // Fields the set knows nothing about get no row here, whereas formatOverview has to print a
    // dash to keep its columns in place.
    for (int i = 0; i < 5; ++i)
        if (s.identityKnown[i])
            o << "| " << names[i] << " | " << percent(s.identityExact[i], s.identityKnown[i]) << " |\n";
    o << "| median read ms (one core, " << s.readMs.size() << " sheets) | " << number(read, 1) << " |\n";
    o << "| median decode-only ms | " << number(decode, 1) << " |\n";
    // Without decode times the median is 0, and the test avoids dividing by it.
    o << "| read / decode | " << (decode > 0 ? number(read / decode, 2) : "—") << " |\n";
    if (!s.bySituation.empty()) {
        o << "\n| how the question was marked | answers | correct | wrong not flagged |\n|---|---|---|---|\n";
        for (const auto& [name, t] : s.bySituation)
            o << "| " << name << " | " << t.answers << " | " << percent(t.correct, t.answers) << " | "
              << t.wrongNotFlagged << " |\n";
    }
    if (!s.byCondition.empty()) {
        o << "\n| condition | sheets | answers correct | sheets fully correct | wrong and not flagged | sheets not "
             "read |\n|---|---|---|---|---|---|\n";
        for (const auto& [name, t] : s.byCondition)
            o << "| " << name << " | " << t.sheets << " | " << percent(t.correct, t.answers) << " | "
              << percent(t.fullyCorrect, t.sheets) << " | " << t.wrongNotFlagged << " | " << t.notRead << " ("
              << percent(t.notRead, t.sheets) << ") |\n";
    }
    o << formatIdentity(s);
    for (const auto& f : s.failures)
        o << "\n- failed: " << f;
    if (!s.failures.empty())
        o << "\n";
    return o.str();
}

std::string formatOverview(const std::vector<SetSummary>& sets) {
    std::ostringstream o;
    o << "\n| set | sheets | answers correct | sheets fully correct | not read | wrong not flagged | per 10,000 | "
         "suspects "
         "| student no. | name | booklet | T.C. | QR | read ms | decode ms | ratio |\n";
    o << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& s : sets) {
        const double read = median(s.readMs), decode = median(s.decodeMs);
        o << "| " << s.name << " | " << s.sheets << " | " << percent(s.correct, s.answers) << " | "
          << percent(s.fullyCorrect, s.sheets) << " | " << s.notRead << " | " << s.wrongNotFlagged << " | "
          << (s.answers ? number(1e4 * double(s.wrongNotFlagged) / double(s.answers), 2) : "—") << " | "
          << s.suspects;
        // Follows the order fixed in SetSummary::add, which the five identity headings above must
        // match.
        for (int i = 0; i < 5; ++i)
            o << " | " << (s.identityKnown[i] ? percent(s.identityExact[i], s.identityKnown[i]) : "—");
        o << " | " << number(read, 1) << " | " << number(decode, 1) << " | "
          << (decode > 0 ? number(read / decode, 2) : "—") << " |\n";
    }
    return o.str();
}

} // namespace bench
