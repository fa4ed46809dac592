// Our own forms read at their printed places: upright, turned and photographed at an angle, with
// their printed sections; a form whose QR code is wrong or missing is read by the search instead.
#include "bubblescope/forms/printed_answers.h"
#include "drawn_form.h"
#include "forms/form_layout.h"
#include "identity/printed_layout.h"
#include "imageio/image_io.h"
#include "run_program.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

namespace fs = std::filesystem;
using drawnform::drawnForm;
using drawnform::Filling;
using Json = nlohmann::ordered_json;

namespace {

// Question q: blank every seventh, else choice (q * 3) % 5, so that neighbouring rows differ and a
// reading one row off cannot pass.
std::optional<int> expectedChoice(int q) {
    // q counts from zero, so the blanks fall at q = 3, 10, 17 and so on, which the failure
    // messages call questions 4, 11 and 18.
    if (q % 7 == 3) {
        return std::nullopt;
    }
    return (q * 3) % 5;
}

Filling examFilling() {
    Filling f;
    // An empty optional equals no int, so a question expected blank gets no mark for any c.
    f.marked = [](int q, int c) { return expectedChoice(q) == c; };
    return f;
}

// The definition has to be one that yields a layout, because the result is dereferenced unchecked.
// Five choices are fixed here to agree with expectedChoice and with the --choices value that read
// passes.
forms::FormLayout layoutOf(const std::string& id, int questions,
                           std::vector<forms::SectionDefinition> sections) {
    forms::FormDefinition definition;
    definition.templateId = id;
    definition.questionCount = questions;
    definition.choiceCount = 5;
    definition.sections = std::move(sections);
    return *forms::computeFormLayout(definition).layout;
}

// The sheet photographed from a little to one side: each corner of the frame moved inwards.
cv::Mat photographed(const cv::Mat& image) {
    const auto w = static_cast<float>(image.cols), h = static_cast<float>(image.rows);
    const cv::Point2f from[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // Same corner order as above. Each corner moves by a different amount: on a 1000 x 1000 image
    // the top left goes to (60, 20) but the bottom right to (920, 970). Opposite edges are then no
    // longer parallel, which no turn or scaling alone could undo.
    const cv::Point2f to[] = {
        {0.06f * w, 0.02f * h}, {0.97f * w, 0.05f * h}, {0.92f * w, 0.97f * h}, {0.02f * w, 0.93f * h}};
    cv::Mat out;
    // All four corners land inside the old frame, so keeping the image size cuts nothing off; the
    // strip left bare around the sheet is filled with the value 70.
    cv::warpPerspective(image, out, cv::getPerspectiveTransform(from, to), image.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(70));
    return out;
}

// Runs the whole program on a sheet: read writes the image, starts the program and hands back its
// JSON, which expectAnswers and sectionsOf then check.
class PrintedAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process share the path, hence the clearing before and after each.
        dir_ = fs::temp_directory_path() / ("bubblescope_printed_answers_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Uses EXPECT throughout because gtest's ASSERT macros need a function returning void. A
    // failed run is therefore reported here, and the caller still gets whatever JSON came last.
    Json read(const cv::Mat& image, const std::string& name, int questions) {
        const std::string file = (dir_ / name).string();
        EXPECT_TRUE(imageio::writePng(file, image));
        // One output directory serves all runs of a test, so a later run meets what an earlier one
        // left there.
        const ProgramRun run = runBubblescope({"--input", file, "--out-dir", (dir_ / "cache").string(),
                                               "--questions", std::to_string(questions), "--choices", "5"});
        EXPECT_EQ(run.exitCode, 0) << run.stdoutText;
        EXPECT_TRUE(run.last.is_object()) << run.stdoutText;
        return run.last;
    }

    // A failed ASSERT leaves only this function; the calling test goes on with its next check.
    static void expectAnswers(const Json& j, int questions, const std::string& name) {
        ASSERT_TRUE(j["detectedChoices"].is_array()) << name;
        ASSERT_EQ(j["detectedChoices"].size(), static_cast<std::size_t>(questions)) << name;
        for (int q = 0; q < questions; ++q) {
            const auto& got = j["detectedChoices"][static_cast<std::size_t>(q)];
            const auto want = expectedChoice(q);
            if (want) {
                EXPECT_EQ(got, *want) << name << " question " << q + 1;
            } else {
                EXPECT_TRUE(got.is_null()) << name << " question " << q + 1;
            }
        }
        // The answers must be certain as well as right. The type is tested first because a JSON
        // null also counts as empty.
        EXPECT_TRUE(j["suspects"].is_array() && j["suspects"].empty()) << name << " " << j["suspects"].dump();
    }

    // Reduces the sections to name and question count for comparison, checking on the way that
    // each holds one choice entry per question.
    static std::vector<std::pair<std::string, int>> sectionsOf(const Json& j) {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& s : j["sections"]) {
            EXPECT_TRUE(s["sectionIndex"].is_number_integer() && s["name"].is_string() &&
                        s["questionCount"].is_number_integer() && s["choiceCount"].is_number_integer() &&
                        s["detectedChoices"].is_array());
            EXPECT_EQ(s["detectedChoices"].size(), s["questionCount"].get<std::size_t>());
            out.emplace_back(s["name"].get<std::string>(), s["questionCount"].get<int>());
        }
        return out;
    }

    fs::path dir_;
};

TEST_F(PrintedAnswers, MultiSectionFormReadAtItsPrintedPlacesUprightTurnedAndPhotographed) {
    const auto layout = layoutOf("deneme-3b", 60, {{"Türkçe", 20}, {"Matematik", 25}, {"Fen", 15}});
    const cv::Mat upright = drawnForm(layout, examFilling());
    cv::Mat turned;
    cv::rotate(upright, turned, cv::ROTATE_90_CLOCKWISE);
    const std::vector<std::pair<std::string, cv::Mat>> sheets = {
        {"upright.png", upright}, {"turned.png", turned}, {"photo.png", photographed(upright)}};
    for (const auto& [name, image] : sheets) {
        const Json j = read(image, name, 60);
        EXPECT_EQ(j["qrCode"], layout.qrText) << name;
        expectAnswers(j, 60, name);
        // The QR code carries the sections' counts, not their titles.
        const std::vector<std::pair<std::string, int>> expected = {
            {"Bölüm 1", 20}, {"Bölüm 2", 25}, {"Bölüm 3", 15}};
        EXPECT_EQ(sectionsOf(j), expected) << name;
        // The first section takes indices 0 to 19, so the second must open with index 20, expected
        // as 60 % 5 = 0. Its neighbours expect 2 and 3, so a cut one question off shows.
        EXPECT_EQ(j["sections"][1]["detectedChoices"][0], j["detectedChoices"][20]) << name;
    }
}

TEST_F(PrintedAnswers, ExamShorterThanTheFormCutsItsSections) {
    const auto layout = layoutOf("deneme-2b", 60, {{"Türkçe", 30}, {"Matematik", 30}});
    const cv::Mat sheet = drawnForm(layout, examFilling());
    const struct {
        int questions;
        std::vector<std::pair<std::string, int>> sections;
    } cases[] = {
        {40, {{"Bölüm 1", 30}, {"Bölüm 2", 10}}},
        {30, {{"Bölüm 1", 30}}},
        {12, {{"Bölüm 1", 12}}},
    };
    // The same sheet is read each time and only the question count changes. 40 leaves 10 for the
    // second section, 30 drops that section instead of listing it empty, and 12 cuts into the
    // first.
    for (const auto& c : cases) {
        const Json j = read(sheet, "short.png", c.questions);
        expectAnswers(j, c.questions, std::to_string(c.questions));
        EXPECT_EQ(sectionsOf(j), c.sections) << c.questions;
    }
}

TEST_F(PrintedAnswers, RowWhoseRingsAreGoneIsStillNumberedRight) {
    // Question 6's rings rubbed away: the search sees the block in two pieces; the printed places
    // keep every question after it where it is, and question 6 (left blank) reads blank.
    const auto layout = layoutOf("deneme-40", 40, {});
    Filling filling = examFilling();
    // Index 5 would otherwise be marked at choice 15 % 5 = 0, so the mark has to go along with the
    // rings.
    filling.marked = [](int q, int c) { return q != 5 && expectedChoice(q) == c; };
    filling.ringless = [](int q) { return q == 5; };
    const Json j = read(drawnForm(layout, filling), "ringless.png", 40);
    ASSERT_EQ(j["detectedChoices"].size(), 40u);
    // expectAnswers does not fit here: it would want choice 0 for question 6 and an empty suspects
    // list, on which this test makes no demand.
    for (int q = 0; q < 40; ++q) {
        const auto want = q == 5 ? std::nullopt : expectedChoice(q);
        if (want) {
            EXPECT_EQ(j["detectedChoices"][static_cast<std::size_t>(q)], *want) << q + 1;
        } else {
            EXPECT_TRUE(j["detectedChoices"][static_cast<std::size_t>(q)].is_null()) << q + 1;
        }
    }
    // A form defined without sections still reports one, covering all its questions.
    EXPECT_EQ(sectionsOf(j), (std::vector<std::pair<std::string, int>>{{"Bölüm 1", 40}}));
}

TEST_F(PrintedAnswers, WrongOrMissingQrFallsBackToTheSearch) {
    const auto layout = layoutOf("deneme-40", 40, {});
    // A QR code naming another layout (100 questions in other places) and none at all: the search
    // reads the sheet, its blocks as sections.
    const std::vector<std::pair<std::string, std::string>> qrs = {
        {"wrong.png", "VELUMO;v=1;t=baska;f=kttFiducial;q=100;c=5;s=100"},
        {"none.png", "-"},
        {"unknown-version.png", "VELUMO;v=9;t=deneme-40;f=kttFiducial;q=40;c=5;s=40"}};
    for (const auto& [name, text] : qrs) {
        Filling filling = examFilling();
        filling.qrText = text;
        const Json j = read(drawnForm(layout, filling), name, 40);
        expectAnswers(j, 40, name);
        const auto sections = sectionsOf(j);
        // With no sections the loop below would check nothing and pass.
        ASSERT_FALSE(sections.empty()) << name;
        for (const auto& [sectionName, count] : sections) {
            // rfind from position 0 can match only at the start, so this is a prefix test. The
            // prefix differs from the "Bölüm" names of the printed reading and so shows which path
            // read the sheet.
            EXPECT_EQ(sectionName.rfind("Blok ", 0), 0u) << name << ": " << sectionName;
        }
    }
}

TEST(PrintedSections, CutToTheExamAndPastTheForm) {
    bubblescope::identity::PrintedForm form;
    // Each section gives its name, first question index and question count, so this form ends
    // after five questions.
    form.sections = {{"Türkçe", 0, 3}, {"", 3, 2}};
    // One entry more than the form has questions. An exam of 5 ignores the last; an exam of 7
    // takes it into the second section, which grows to 7 - 3 = 4, and index 6, having no entry,
    // comes out blank.
    const std::vector<std::optional<int>> choices = {0, 1, std::nullopt, 3, 4, 2};
    const struct {
        int questions;
        std::vector<std::tuple<std::string, int, std::vector<std::optional<int>>>> sections;
    } cases[] = {
        {5, {{"Türkçe", 3, {0, 1, std::nullopt}}, {"Bölüm 2", 2, {3, 4}}}},
        {2, {{"Türkçe", 2, {0, 1}}}},
        // Past the form's last question: with the last section, read or not.
        {7, {{"Türkçe", 3, {0, 1, std::nullopt}}, {"Bölüm 2", 4, {3, 4, 2, std::nullopt}}}},
    };
    for (const auto& c : cases) {
        const auto got = bubblescope::printedSections(form, choices, c.questions, 5);
        // Stops on a size mismatch, since the loop indexes the expected sections by the position
        // in got.
        ASSERT_EQ(got.size(), c.sections.size()) << c.questions;
        for (std::size_t s = 0; s < got.size(); ++s) {
            EXPECT_EQ(got[s].index, static_cast<int>(s));
            EXPECT_EQ(got[s].name, std::get<0>(c.sections[s])) << c.questions;
            EXPECT_EQ(got[s].questionCount, std::get<1>(c.sections[s])) << c.questions;
            EXPECT_EQ(got[s].choices, std::get<2>(c.sections[s])) << c.questions;
            EXPECT_EQ(got[s].choiceCount, 5);
        }
    }
}

} // namespace
