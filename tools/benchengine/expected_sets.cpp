/*
 * Builds the expected sheets that readings are scored against, from three kinds of source: JSON
 * truth files, a folder with one results CSV, and a tree of CSVs with form templates. Each loader
 * ends in ExpectedSheet values with one answer per question. The two CSV loaders share parseCsv
 * for the table and answerFromCell for the marks, while the JSON one takes its answers as they
 * stand. Problems are reported through an optional error string, so callers may pass null.
 */
#include "expected_sets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

namespace bench {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// None means the file could not be opened; an empty file gives an empty string. Binary mode leaves
// line ends as they are, and parseCsv copes with each kind.
std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Three results: an absent key gives an empty outer optional (not known), null gives an empty
// inner one (known to be blank), and a string gives its value. Another type throws, which
// sheetFromTruthFile catches.
std::optional<std::optional<std::string>> truthText(const json& t, const char* key) {
    if (!t.contains(key))
        return std::nullopt;
    // The inner type has to be spelled out: returning nullopt here would empty the outer optional
    // and turn "blank" into "not known".
    if (t[key].is_null())
        return std::optional<std::string>();
    return std::optional<std::string>(t[key].get<std::string>());
}

// The whole label must match: "q12" gives 12, while "roll12" and "q12a" give -1.
int questionNumber(const std::string& label) {
    static const std::regex q(R"(^q(\d+)$)");
    std::smatch m;
    return std::regex_match(label, m, q) ? std::stoi(m[1]) : -1;
}

// Multiple-choice labels of an OMRChecker template and each one's number of choices.
std::map<int, int> mcqQuestions(const json& tpl) {
    // The map sorts by number, so q2 comes before q10, and omrCheckerSet fills its answers in that
    // order.
    std::map<int, int> out;
    if (!tpl.contains("fieldBlocks") || !tpl["fieldBlocks"].is_object())
        return out;
    for (const auto& [name, block] : tpl["fieldBlocks"].items()) {
        int choices = 0;
        const std::string type = block.value("fieldType", "");
        if (type == "QTYPE_MCQ4")
            choices = 4;
        else if (type == "QTYPE_MCQ5")
            choices = 5;
        else if (block.contains("bubbleValues") && block["bubbleValues"].is_array()) {
            // Only blocks whose values are single letters from A to E count as questions; a column
            // of digits for a roll number keeps choices at 0 and is skipped below.
            bool letters = true;
            for (const auto& v : block["bubbleValues"])
                letters = letters && v.is_string() && v.get<std::string>().size() == 1 &&
                          v.get<std::string>()[0] >= 'A' && v.get<std::string>()[0] <= 'E';
            if (letters)
                choices = int(block["bubbleValues"].size());
        }
        if (choices == 0 || !block.contains("fieldLabels"))
            continue;
        // A label may stand for a range, so it is expanded before its number is taken. If two
        // blocks name the same question, the later one sets its number of choices.
        for (const auto& label : block["fieldLabels"])
            for (const auto& l : expandLabel(label.get<std::string>()))
                if (questionNumber(l) > 0)
                    out[questionNumber(l)] = choices;
    }
    return out;
}

} // namespace

// "q1..3" gives q1, q2 and q3; a label that is not a range comes back alone and unchanged. A range
// that runs backwards, such as "q5..2", gives an empty list.
std::vector<std::string> expandLabel(const std::string& label) {
    // The prefix is matched lazily so that the number gets all its digits: "q12..14" splits into
    // "q", 12 and 14, where a greedy prefix would take "q1" and leave 2.
    static const std::regex range(R"(^(.*?)(\d+)\.\.(\d+)$)");
    std::smatch m;
    if (!std::regex_match(label, m, range))
        return {label};
    std::vector<std::string> out;
    const int from = std::stoi(m[2]), to = std::stoi(m[3]);
    // At most 1000 labels come out of one range, however large its end is.
    for (int i = from; i <= to && i - from < 1000; ++i)
        out.push_back(m[1].str() + std::to_string(i));
    return out;
}

// Walks the text once, character by character. Inside quotes, commas and line breaks belong to the
// cell. Rows may differ in length, so callers must check a column against the row before using it.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    // any records that the current line held something, even an empty quoted cell or a lone comma;
    // that tells such a line from a blank one, which gives no row.
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character; the second is skipped
            // so that it does not close the cell.
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                cell += ch;
            }
            continue;
        }
        if (ch == '"') {
            quoted = true;
            any = true;
        } else if (ch == ',') {
            row.push_back(cell);
            cell.clear();
            any = true;
        } else if (ch == '\n' || ch == '\r') {
            // "\r\n" is one line end, so its second half is stepped over.
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (any || !cell.empty()) {
                row.push_back(cell);
                rows.push_back(row);
            }
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += ch;
            any = true;
        }
    }
    // The last row may lack a line end and would otherwise be lost.
    if (any || !cell.empty()) {
        row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

// With 5 choices, "C" gives choice 2, "[A|B]" becomes "AB" and gives no choice but a required
// review, and an empty cell gives a plain blank. A letter past the last choice, such as "E" with 4
// choices, gives none.
std::optional<ExpectedAnswer> answerFromCell(const std::string& raw, int choices) {
    std::string cell;
    for (char ch : raw)
        if (ch != ' ' && ch != '[' && ch != ']' && ch != '|')
            cell += ch;
    if (cell.empty())
        return ExpectedAnswer{};
    for (char ch : cell)
        if (ch < 'A' || ch >= char('A' + choices))
            return std::nullopt;
    if (cell.size() == 1)
        return ExpectedAnswer{cell[0] - 'A', false};
    return ExpectedAnswer{std::nullopt, true}; // several marks: no answer, and it must be flagged
}

std::optional<ExpectedSheet> sheetFromTruthFile(const std::string& truthPath, std::string* error) {
    const auto text = readText(truthPath);
    if (!text) {
        if (error)
            *error = "cannot read " + truthPath;
        return std::nullopt;
    }
    try {
        const json t = json::parse(*text);
        if (t.value("format", "") != "velumo-sheet-truth")
            throw std::runtime_error("not a truth file");
        ExpectedSheet s;
        // The image is named relative to the folder of the truth file, so a set can be moved as a
        // whole.
        s.imagePath = (fs::path(truthPath).parent_path() / t.at("image").get<std::string>()).string();
        s.questions = t.at("questions").get<int>();
        s.choices = t.at("choices").get<int>();
        for (const auto& a : t.at("answers"))
            s.answers.push_back(
                {a.at("choice").is_null() ? std::nullopt : std::optional<int>(a.at("choice").get<int>()),
                 a.at("mustReview").get<bool>(), a.value("situation", "")});
        // The engine is told the number of questions while scoring goes by the list of answers, so
        // the two must agree.
        if (int(s.answers.size()) != s.questions)
            throw std::runtime_error("answers and questions differ in number");
        s.identity.studentNumber = truthText(t, "studentNumber");
        s.identity.studentName = truthText(t, "studentName");
        s.identity.booklet = truthText(t, "booklet");
        s.identity.tcKimlikNo = truthText(t, "tcKimlikNo");
        s.identity.qrCode = truthText(t, "qrCode");
        s.identity.doubtful = truthDoubts(t);
        // The hard kinds list their conditions; a hard sheet made without any is the set's reference.
        if (t.contains("conditions") && t["conditions"].is_object() && t["conditions"].contains("names")) {
            s.conditions = t["conditions"]["names"].get<std::vector<std::string>>();
            if (s.conditions.empty())
                s.conditions = {"none"};
        }
        return s;
    } catch (const std::exception& e) {
        if (error)
            *error = truthPath + ": " + e.what();
        return std::nullopt;
    }
}

// One bad truth file empties the whole set, so that figures are not drawn from part of it; error
// then names that file.
std::vector<ExpectedSheet> generatedSet(const std::string& dir, std::string* error) {
    std::vector<std::string> truths;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // 11 is the length of ".truth.json"; the name must be longer, so a file called just that
        // is passed over.
        if (name.size() > 11 && name.compare(name.size() - 11, 11, ".truth.json") == 0)
            truths.push_back(entry.path().string());
    }
    // Directory iteration has no fixed order; sorting makes each run go through the sheets in the
    // same order.
    std::sort(truths.begin(), truths.end());
    std::vector<ExpectedSheet> out;
    for (const auto& t : truths)
        if (auto s = sheetFromTruthFile(t, error))
            out.push_back(std::move(*s));
        else
            return {};
    return out;
}

std::vector<ExpectedSheet> openMcrSet(const std::string& dir, int questions, int choices,
                                      std::string* error) {
    const auto text = readText(fs::path(dir) / "output" / "results.csv");
    if (!text) {
        if (error)
            *error = "no output/results.csv in " + dir;
        return {};
    }
    const auto rows = parseCsv(*text);
    if (rows.empty())
        return {};
    const auto& header = rows[0];
    // Gives -1 for a column the header lacks, which the uses below test before indexing.
    auto column = [&](const std::string& name) {
        const auto at = std::find(header.begin(), header.end(), name);
        return at == header.end() ? -1 : int(at - header.begin());
    };
    const int source = column("Source File"), studentId = column("Student ID");
    std::vector<ExpectedSheet> out;
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (source < 0 || source >= int(row.size()))
            continue;
        ExpectedSheet s;
        s.imagePath = (fs::path(dir) / "input" / row[source]).string();
        s.questions = questions;
        s.choices = choices;
        for (int q = 1; q <= questions; ++q) {
            // open-mcr leaves out the columns after the last question anybody answered.
            const int c = column("Q" + std::to_string(q));
            const std::string cell = c >= 0 && c < int(row.size()) ? row[c] : "";
            // A cell that cannot be read as marks is taken as a blank answer, so the list keeps
            // one entry per question.
            s.answers.push_back(answerFromCell(cell, choices).value_or(ExpectedAnswer{}));
        }
        // Without the column the number stays unknown and is not scored; an empty cell means the
        // student left it blank.
        if (studentId >= 0 && studentId < int(row.size()))
            s.identity.studentNumber = row[studentId].empty() ? std::optional<std::string>()
                                                              : std::optional<std::string>(row[studentId]);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<ExpectedSheet> omrCheckerSet(const std::string& root, std::string* error) {
    std::vector<fs::path> csvs;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(root) / "expected", ec))
        if (entry.path().extension() == ".csv")
            csvs.push_back(entry.path());
    if (ec && error)
        *error = "no expected/ folder in " + root;
    std::sort(csvs.begin(), csvs.end());
    std::vector<ExpectedSheet> out;
    for (const auto& csv : csvs) {
        // A file that cannot be read becomes an empty text, gives no rows, and is skipped like a
        // CSV with only a header.
        const auto rows = parseCsv(readText(csv).value_or(""));
        if (rows.size() < 2)
            continue;
        const auto& header = rows[0];
        const auto inputAt = std::find(header.begin(), header.end(), "input_path");
        if (inputAt == header.end())
            continue;
        for (size_t r = 1; r < rows.size(); ++r) {
            const auto& row = rows[r];
            std::string input = row[inputAt - header.begin()];
            // Takes off the 8 characters of "samples/", so "samples/a/b.jpg" is looked up as
            // a/b.jpg under root.
            if (input.rfind("samples/", 0) == 0)
                input = input.substr(8);
            const fs::path image = fs::path(root) / input;
            // The nearest template.json at or above the image's folder describes its form.
            std::optional<json> tpl;
            // Climbs from the image's folder and stops once the path is shorter than root. Only
            // the nearest template counts: if it does not parse, the search still ends and the
            // sheet is skipped.
            for (fs::path d = image.parent_path(); d.string().size() >= fs::path(root).string().size();
                 d = d.parent_path()) {
                if (auto t = readText(d / "template.json")) {
                    try {
                        tpl = json::parse(*t);
                    } catch (const json::exception&) {
                    }
                    break;
                }
                // The top folder is its own parent, so without this stop the climb could go on for
                // ever.
                if (d == d.parent_path())
                    break;
            }
            if (!tpl)
                continue;
            const auto mcq = mcqQuestions(*tpl);
            if (mcq.empty())
                continue; // a form with identity fields only: nothing to score
            ExpectedSheet s;
            s.imagePath = image.string();
            // Counts the questions, not the highest number: q1, q2 and q5 give 3, with q5 as the
            // third answer.
            s.questions = int(mcq.size());
            s.choices = 0;
            for (const auto& [q, choices] : mcq) {
                // Blocks can differ in choices: each cell is read with its own question's count,
                // and the sheet takes the largest.
                s.choices = std::max(s.choices, choices);
                const auto col = std::find(header.begin(), header.end(), "q" + std::to_string(q));
                const std::string cell = col != header.end() && size_t(col - header.begin()) < row.size()
                                             ? row[col - header.begin()]
                                             : "";
                s.answers.push_back(answerFromCell(cell, choices).value_or(ExpectedAnswer{}));
            }
            out.push_back(std::move(s));
        }
    }
    return out;
}

} // namespace bench
