// Sheets read with their layout (bubblescope --layout), by the real program: our own generated sheets
// with the layout JSON velumo-forms writes, OMRChecker's sample sheets with their template.json
// (minimum counts, as the other real-sheet cases keep them), and what a page that shows nothing of
// the layout, or a bad layout file, gives back.

#include "imageio/image_io.h"
#include "run_program.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <opencv2/core.hpp>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The cropped-page sample, kept once in the layout-free corpus beside this one.
fs::path adrianSheet() {
    return fs::path(VELUMO_CORPUS_DIR) / "omrchecker" / "adrian_omr.png";
}

fs::path scratch(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("bubblescope_layout_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

int runTool(const std::string& program, const std::vector<std::string>& args) {
    std::string command = quoted(program);
    for (const auto& a : args) {
        command += " " + quoted(a);
    }
    return std::system((command + " >/dev/null 2>&1").c_str());
}

ProgramRun readWithLayout(const fs::path& image, const fs::path& layout, const fs::path& out,
                          std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--input",    image.string(), "--out-dir",
                                     out.string(), "--layout",     layout.string()};
    args.insert(args.end(), more.begin(), more.end());
    return runBubblescope(args);
}

std::set<int> flaggedOf(const Json& result) {
    std::set<int> out;
    for (const auto& s : result["suspects"]) {
        out.insert(s["questionIndex"].get<int>());
    }
    return out;
}

// The expected cell's letters ("B", "" blank, "AD" a multiple mark) as a set of choices.
std::set<int> expectedChoices(const std::string& cell) {
    std::set<int> out;
    std::transform(cell.begin(), cell.end(), std::inserter(out, out.end()), [](char c) { return c - 'A'; });
    return out;
}

} // namespace

// Photos of our own form, generated with a fixed seed, read with the form's layout JSON: every answer
// as marked (a double mark or a doubtful one flagged), and the student number.
TEST(LayoutReading, OurGeneratedPhotosReadWithTheirLayoutJson) {
    const fs::path dir = scratch("generated");
    const std::vector<std::string> form = {"--questions", "40",          "--choices",     "5",
                                           "--family",    "kttFiducial", "--template-id", "layout-test"};
    std::vector<std::string> synth = {
        "--out", (dir / "sheets").string(), "--count", "4", "--seed", "150", "--kind", "photo", "--threads",
        "2"};
    synth.insert(synth.end(), form.begin(), form.end());
    ASSERT_EQ(runTool(VELUMO_SHEETSYNTH, synth), 0);
    std::vector<std::string> print = {"--out", (dir / "form").string()};
    print.insert(print.end(), form.begin(), form.end());
    ASSERT_EQ(runTool(VELUMO_FORMS, print), 0);
    const fs::path layout = dir / "form" / "layout-test.layout.json";
    ASSERT_TRUE(fs::exists(layout));

    int sheets = 0;
    for (const auto& entry : fs::directory_iterator(dir / "sheets")) {
        if (entry.path().extension() != ".jpg") {
            continue;
        }
        ++sheets;
        std::ifstream in(fs::path(entry.path()).replace_extension(".truth.json"));
        const Json truth = Json::parse(in);
        const ProgramRun run = readWithLayout(entry.path(), layout, dir / "out");
        ASSERT_TRUE(run.last.is_object()) << run.stdoutText;
        ASSERT_EQ(run.last["status"], "ok") << run.last.dump();
        const std::set<int> flagged = flaggedOf(run.last);
        ASSERT_EQ(run.last["detectedChoices"].size(), 40u);
        for (const auto& a : truth["answers"]) {
            const int q = a["question"].get<int>() - 1;
            const Json& got = run.last["detectedChoices"][static_cast<std::size_t>(q)];
            EXPECT_EQ(got, a["choice"])
                << entry.path().filename() << " question " << q + 1 << " (" << a["situation"] << ")";
            if (a["mustReview"].get<bool>()) {
                EXPECT_TRUE(flagged.count(q)) << entry.path().filename() << " question " << q + 1;
            }
        }
        EXPECT_EQ(run.last.value("studentNumber", ""), truth.value("studentNumber", ""))
            << entry.path().filename();
    }
    EXPECT_EQ(sheets, 4);
    fs::remove_all(dir);
}

// OMRChecker's sheets with their own template.json: five forms (markers on a photo and on a scan, a
// cropped page, a photocopy, a roll number alone), answers by the template's question numbers.
TEST(LayoutReading, OmrCheckerSheetsReadWithTheirTemplates) {
    const fs::path corpus = fs::path(VELUMO_CORPUS_DIR) / "omrchecker-layout";
    std::ifstream in(corpus / "expected.json");
    ASSERT_TRUE(in.good());
    const Json doc = Json::parse(in);
    const fs::path out = scratch("omrchecker");
    int correct = 0, sure = 0, wrongUnflagged = 0, numbers = 0, numbered = 0;
    for (const auto& sheet : doc["sheets"]) {
        const ProgramRun run = readWithLayout(corpus / sheet["image"].get<std::string>(),
                                              corpus / sheet["layout"].get<std::string>(), out);
        ASSERT_TRUE(run.last.is_object()) << run.stdoutText;
        ASSERT_EQ(run.last["status"], "ok") << sheet["image"] << run.last.dump();
        const std::set<int> flagged = flaggedOf(run.last);
        for (const auto& [label, answer] : sheet["answers"].items()) {
            const int q = std::stoi(label.substr(1)) - 1;
            const Json& got = run.last["detectedChoices"][static_cast<std::size_t>(q)];
            const std::set<int> want = expectedChoices(answer.get<std::string>());
            const bool isFlagged = flagged.count(q) > 0;
            bool ok = false;
            if (want.size() > 1) {
                ok = got.is_null() && isFlagged; // a multiple mark: no answer, flagged
            } else if (want.empty()) {
                ok = got.is_null();
            } else {
                ok = got.is_number() && want.count(got.get<int>());
            }
            correct += ok ? 1 : 0;
            // Right and not flagged: what the user need not look at (a photocopy stretched down the
            // page must not have every answer flagged for it).
            sure += ok && !isFlagged ? 1 : 0;
            wrongUnflagged += !ok && !isFlagged ? 1 : 0;
            EXPECT_TRUE(ok || isFlagged)
                << sheet["image"] << " " << label << ": " << got << " for " << answer;
        }
        if (sheet.contains("studentNumber")) {
            ++numbered;
            numbers +=
                run.last.value("studentNumber", "") == sheet["studentNumber"].get<std::string>() ? 1 : 0;
        }
    }
    EXPECT_GE(correct, doc["minimumCorrectAnswers"].get<int>());
    EXPECT_GE(sure, doc["minimumSureAnswers"].get<int>());
    EXPECT_LE(wrongUnflagged, doc["maximumWrongUnflagged"].get<int>());
    // The roll numbers as that project joins their columns (a blank one adds nothing).
    EXPECT_EQ(numbers, numbered);
    EXPECT_EQ(numbered, 3);
    fs::remove_all(out);
}

// A page turned half round on the photo reads as the upright one.
TEST(LayoutReading, APageUpsideDownReadsTheSame) {
    const fs::path corpus = fs::path(VELUMO_CORPUS_DIR) / "omrchecker-layout" / "page-crop";
    const fs::path out = scratch("turned");
    imageio::DecodeOptions grey;
    grey.grey = true;
    imageio::DecodeResult decoded = imageio::decodeFile((adrianSheet()).string(), grey);
    ASSERT_TRUE(decoded);
    cv::Mat turned;
    cv::rotate(decoded.image->pixels, turned, cv::ROTATE_180);
    ASSERT_TRUE(imageio::writePng((out / "turned.png").string(), turned));
    const ProgramRun upright = readWithLayout(adrianSheet(), corpus / "template.json", out);
    const ProgramRun upsideDown = readWithLayout(out / "turned.png", corpus / "template.json", out);
    ASSERT_EQ(upright.last["status"], "ok");
    ASSERT_EQ(upsideDown.last["status"], "ok");
    EXPECT_EQ(upsideDown.last["detectedChoices"], upright.last["detectedChoices"]);
    EXPECT_EQ(upright.last["detectedChoices"], Json::parse(R"([1, 4, 0, 2, 1])"));
    fs::remove_all(out);
}

// Paper that shows nothing of the layout reads as nothing: no answer is invented, and the run says no
// form was found rather than handing back a sheet of blank answers. Where the layout's markers are not
// on the page, the read fails with a sentence saying so.
TEST(LayoutReading, APageWithoutTheFormInventsNothing) {
    const fs::path corpus = fs::path(VELUMO_CORPUS_DIR) / "omrchecker-layout";
    const fs::path out = scratch("blank");
    const cv::Mat blank(700, 525, CV_8UC1, cv::Scalar(235));
    ASSERT_TRUE(imageio::writePng((out / "blank.png").string(), blank));
    const ProgramRun plain = readWithLayout(out / "blank.png", corpus / "page-crop" / "template.json", out);
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.last["status"], "no_form") << plain.last.dump();
    EXPECT_EQ(plain.last.value("message", ""), "Görselde cevap formu bulunamadı");
    EXPECT_FALSE(plain.last.contains("detectedChoices"));

    const ProgramRun markers =
        readWithLayout(out / "blank.png", corpus / "marker-scan" / "template.json", out);
    EXPECT_EQ(markers.exitCode, 0);
    EXPECT_EQ(markers.last["status"], "error");
    EXPECT_NE(markers.last["message"].get<std::string>().find("köşe işaretleri bulunamadı"),
              std::string::npos);
    fs::remove_all(out);
}

// The exam's counts given beside the layout: answers past the exam are left out, questions the layout
// does not print come back empty and flagged. A bad layout file is a status with its reason.
TEST(LayoutReading, ExamCountsAndBadFiles) {
    const fs::path corpus = fs::path(VELUMO_CORPUS_DIR) / "omrchecker-layout" / "page-crop";
    const fs::path out = scratch("counts");
    const ProgramRun fewer = readWithLayout(adrianSheet(), corpus / "template.json", out,
                                            {"--questions", "3", "--choices", "5"});
    ASSERT_EQ(fewer.last["status"], "ok");
    EXPECT_EQ(fewer.last["detectedChoices"], Json::parse("[1, 4, 0]"));
    const ProgramRun more = readWithLayout(adrianSheet(), corpus / "template.json", out,
                                           {"--questions", "7", "--choices", "5"});
    ASSERT_EQ(more.last["status"], "ok");
    ASSERT_EQ(more.last["detectedChoices"].size(), 7u);
    EXPECT_TRUE(more.last["detectedChoices"][5].is_null());
    EXPECT_TRUE(flaggedOf(more.last).count(5) && flaggedOf(more.last).count(6));

    std::ofstream(out / "broken.json") << "{\"pageDimensions\": [300, 400]";
    struct Case {
        fs::path layout;
        const char* message;
    };
    for (const Case& c : {Case{out / "missing.json", "Form tanımı dosyası bulunamadı"},
                          Case{out / "broken.json", "geçerli bir JSON değil"}}) {
        const ProgramRun run = readWithLayout(adrianSheet(), c.layout, out);
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_TRUE(run.last.is_object()) << run.stdoutText;
        EXPECT_EQ(run.last["status"], "error");
        EXPECT_NE(run.last["message"].get<std::string>().find(c.message), std::string::npos)
            << run.last.dump();
    }
    fs::remove_all(out);
}
