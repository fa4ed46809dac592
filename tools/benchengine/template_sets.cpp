/*
 * Builds one set of expected sheets from each CSV in the expected folder. Each row leads to an
 * image, the image to the nearest template.json above it, and the template to the question numbers
 * whose cells are then read from that same row. Rows without a usable template, and CSVs without
 * an input_path column or any remaining sheet, are passed over silently; `error` is written only
 * when the folder cannot be listed.
 */
#include "template_sets.h"

#include "expected_sets.h"

#include <algorithm>
#include <cctype>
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

// A file that cannot be opened gives empty text. For a template that is a parse error, which skips
// the row.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The template.json nearest above the image, within the sample root.
fs::path templateFor(const fs::path& image, const fs::path& root) {
    // Climbs by comparing path lengths, which works because the caller builds the image path from
    // the root. From root/a/b it tries root/a/b, root/a and root, then stops at the shorter
    // parent.
    for (fs::path d = image.parent_path(); d.string().size() >= root.string().size(); d = d.parent_path()) {
        if (fs::exists(d / "template.json"))
            return d / "template.json";
        // The top folder is its own parent, so the length test alone would not end the loop there.
        if (d == d.parent_path())
            break;
    }
    return {};
}

// Answer number -> choices, for every field of letter values (A, B, ...) labelled q<N>.
std::map<int, int> answerFields(const json& tpl) {
    static const std::regex q(R"(^q(\d+)$)");
    // The map sorts by number, so q10 follows q2, and a number labelled twice keeps the later
    // block's choices.
    std::map<int, int> out;
    // Kept in a variable because items() refers to the object it walks and would outlive a
    // temporary.
    const json blocks = tpl.value("fieldBlocks", json::object());
    for (const auto& [name, block] : blocks.items()) {
        const std::string type = block.value("fieldType", "");
        int choices = type == "QTYPE_MCQ4" ? 4 : type == "QTYPE_MCQ5" ? 5 : 0;
        // An explicit bubble list overrides the field type. A, B, C gives 3 choices; digits, or
        // letters out of order, give 0 and the block is left out.
        if (block.contains("bubbleValues")) {
            choices = int(block["bubbleValues"].size());
            for (size_t i = 0; i < block["bubbleValues"].size(); ++i)
                if (block["bubbleValues"][i] != std::string(1, char('A' + i)))
                    choices = 0;
        }
        if (choices == 0)
            continue;
        for (const auto& label : block.value("fieldLabels", json::array()))
            for (const auto& l : expandLabel(label.get<std::string>())) {
                std::smatch m;
                if (std::regex_match(l, m, q))
                    out[std::stoi(m[1])] = choices;
            }
    }
    return out;
}

// "test_run_Sample_Results" becomes "Sample".
std::string setName(const fs::path& csv) {
    std::string n = csv.stem().string();
    if (n.rfind("test_run_", 0) == 0)
        n = n.substr(9);
    if (n.size() > 8 && n.substr(n.size() - 8) == "_Results")
        n = n.substr(0, n.size() - 8);
    while (!n.empty() && n.back() == '_')
        n.pop_back();
    return n;
}

} // namespace

std::vector<TemplateSet> omrCheckerTemplateSets(const std::string& rootText, std::string* error) {
    const fs::path root(rootText);
    std::vector<fs::path> csvs;
    std::error_code ec;
    // With `ec` a missing folder yields an empty loop instead of an exception.
    for (const auto& entry : fs::directory_iterator(root / "expected", ec))
        if (entry.path().extension() == ".csv")
            csvs.push_back(entry.path());
    if (ec && error)
        *error = "no expected/ folder in " + rootText;
    // Directory order is unspecified; sorting keeps the order of the sets the same from run to
    // run.
    std::sort(csvs.begin(), csvs.end());
    std::vector<TemplateSet> sets;
    for (const auto& csv : csvs) {
        const auto rows = parseCsv(readAll(csv));
        if (rows.size() < 2)
            continue;
        const auto& header = rows[0];
        const auto column = [&](const std::string& name) {
            const auto at = std::find(header.begin(), header.end(), name);
            return at == header.end() ? -1 : int(at - header.begin());
        };
        // The last header containing "roll", in any case, wins; -1 means the CSV has no such
        // column.
        int roll = -1;
        for (size_t c = 0; c < header.size(); ++c) {
            std::string h = header[c];
            std::transform(h.begin(), h.end(), h.begin(),
                           [](unsigned char ch) { return char(std::tolower(ch)); });
            if (h.find("roll") != std::string::npos)
                roll = int(c);
        }
        const int input = column("input_path");
        if (input < 0)
            continue;
        TemplateSet set{setName(csv), {}};
        for (size_t r = 1; r < rows.size(); ++r) {
            const auto& row = rows[r];
            // A missing column (-1) or a row shorter than the header reads as blank.
            const auto cell = [&](int c) { return c >= 0 && c < int(row.size()) ? row[c] : std::string(); };
            std::string path = cell(input);
            if (path.rfind("samples/", 0) == 0)
                path = path.substr(8);
            const fs::path image = root / path;
            const fs::path tplPath = templateFor(image, root);
            if (tplPath.empty())
                continue;
            json tpl;
            try {
                tpl = json::parse(readAll(tplPath));
            } catch (const json::exception&) {
                continue;
            }
            ExpectedSheet s;
            s.imagePath = image.string();
            s.layout = tplPath.string();
            // answers and readAt grow in step: questions q1, q2 and q10 give three answers with
            // readAt 0, 1 and 9. `choices` ends as the widest question's count.
            for (const auto& [q, choices] : answerFields(tpl)) {
                s.choices = std::max(s.choices, choices);
                s.answers.push_back(answerFromCell(cell(column("q" + std::to_string(q))), choices)
                                        .value_or(ExpectedAnswer{}));
                s.readAt.push_back(q - 1);
            }
            s.questions = int(s.answers.size());
            // Two levels of optional: a blank cell is a number known to be blank, while a CSV
            // without a roll column leaves the field unknown. The typed empty optional matters, as
            // a bare nullopt would mean unknown.
            if (roll >= 0)
                s.identity.studentNumber = cell(roll).empty() ? std::optional<std::string>()
                                                              : std::optional<std::string>(cell(roll));
            set.sheets.push_back(std::move(s));
        }
        if (!set.sheets.empty())
            sets.push_back(std::move(set));
    }
    return sets;
}

} // namespace bench
