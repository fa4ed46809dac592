// Two sheets of our forms in one photo (the next pupil's sheet beside or over the one meant): the page
// meant is read where it is the one whole and uncovered in the frame, otherwise nothing is given as sure.

#include "bubblescope/run/forms_in_frame.h"
#include "drawn_sheet.h"
#include "identity/printed_layout.h"
#include "imageio/image_io.h"
#include "rendered_form.h"
#include "run_program.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <unistd.h>

namespace {

using bubblescope::Quad;

const char* const kTiming = "VELUMO;v=1;t=ktt-t-30;f=kttTiming;q=30;c=4;s=30";
const char* const kFiducial = "VELUMO;v=1;t=tyt-120;f=kttFiducial;q=120;c=5;s=40,20,40,20";

using Answers = std::function<std::optional<int>(std::size_t q, std::size_t choices)>;

// Two pupils' answers: different on nearly every question, so that a reading of the wrong sheet shows.
std::optional<int> pupilA(std::size_t q, std::size_t choices) {
    return static_cast<int>(q % choices);
}
std::optional<int> pupilB(std::size_t q, std::size_t choices) {
    return static_cast<int>((q + 2) % choices);
}

cv::Mat filledForm(const std::string& qr, const bubblescope::identity::PrintedForm& form, const Answers& answers) {
    cv::Mat grey = renderedBlankForm(qr, 100);
    const float d = form.answerDiameter * static_cast<float>(grey.cols);
    for (std::size_t q = 0; q < form.questions.size(); ++q) {
        const auto& centres = form.questions[q].centres;
        if (const auto choice = answers(q, centres.size())) {
            const cv::Point2f c = centres[static_cast<std::size_t>(*choice)];
            cv::circle(grey, cv::Point2f(c.x * grey.cols, c.y * grey.rows), cvRound(0.42f * d), 40, cv::FILLED);
        }
    }
    return grey;
}

// How many of the reported choices are the pupil's.
int agreeing(const nlohmann::ordered_json& detected, const bubblescope::identity::PrintedForm& form,
             const Answers& answers) {
    int same = 0;
    for (std::size_t q = 0; q < form.questions.size() && q < detected.size(); ++q) {
        const auto expected = answers(q, form.questions[q].centres.size());
        same += expected && detected[q].is_number() && detected[q].get<int>() == *expected ? 1 : 0;
    }
    return same;
}

enum class Outcome { readsA, flagsAll };

struct TwoSheets {
    const char* name;
    const char* qr;
    int choices;
    cv::Size canvas;
    std::optional<Quad> a; // pupil A's page (none: A is not in the photo)
    std::optional<Quad> b; // pupil B's page, laid after A (over it where they meet)
    Outcome outcome;
    bool aOnTop = false; // A laid last, over B
};

// The pages are about 1000 px high on a dark desk; a corner past the canvas is a page the frame cuts.
const TwoSheets kCases[] = {
    {"one sheet alone", kTiming, 4, {2200, 1300}, Quad{cv::Point2f(150, 120), {860, 150}, {830, 1150}, {110, 1120}},
     std::nullopt, Outcome::readsA},
    // Its own code, taken back from the turned flat sheet onto the photo, is not another form's.
    {"one sheet alone, upside down", kTiming, 4, {2200, 1300},
     Quad{cv::Point2f(830, 1150), {110, 1120}, {150, 120}, {860, 150}}, std::nullopt, Outcome::readsA},
    {"one sheet alone, a quarter turn", kFiducial, 5, {1500, 1300},
     Quad{cv::Point2f(1320, 180), {1290, 900}, {280, 880}, {300, 160}}, std::nullopt, Outcome::readsA},
    {"the other sheet beside it, cut by the frame", kTiming, 4, {2200, 1300},
     Quad{cv::Point2f(150, 120), {860, 150}, {830, 1150}, {110, 1120}},
     Quad{cv::Point2f(1500, 160), {2260, 120}, {2320, 1180}, {1530, 1210}}, Outcome::readsA},
    {"the other sheet beside it, cut by the frame, corner squares", kFiducial, 5, {2200, 1300},
     Quad{cv::Point2f(1340, 130), {2050, 110}, {2080, 1140}, {1330, 1160}},
     Quad{cv::Point2f(-120, 150), {620, 120}, {640, 1180}, {-90, 1200}}, Outcome::readsA},
    // Nearer the camera the other sheet is the larger bright page: the paper search takes it first.
    {"a larger sheet beside it, cut by the frame", kTiming, 4, {2200, 1300},
     Quad{cv::Point2f(120, 330), {620, 350}, {600, 1060}, {90, 1040}},
     Quad{cv::Point2f(1000, 40), {2280, 20}, {2320, 1400}, {1030, 1450}}, Outcome::readsA},
    {"on a larger sheet that the frame cuts", kTiming, 4, {2200, 1300},
     Quad{cv::Point2f(520, 330), {1120, 300}, {1150, 1150}, {540, 1180}},
     Quad{cv::Point2f(950, 30), {2150, 20}, {2180, 1700}, {960, 1720}}, Outcome::readsA, true},
    // A sheet of the pile under it, whole in the frame and its code showing, half covered by the page.
    {"another sheet under it, its code showing", kTiming, 4, {2200, 1300},
     Quad{cv::Point2f(150, 120), {860, 150}, {830, 1150}, {110, 1120}},
     Quad{cv::Point2f(560, 170), {1280, 140}, {1310, 1160}, {590, 1190}}, Outcome::readsA, true},
    {"another sheet under it, its code showing, corner squares", kFiducial, 5, {2200, 1300},
     Quad{cv::Point2f(1300, 160), {2020, 120}, {2060, 1140}, {1330, 1180}},
     Quad{cv::Point2f(700, 130), {1410, 160}, {1380, 1160}, {660, 1130}}, Outcome::readsA, true},
    {"two whole sheets side by side", kTiming, 4, {2200, 1300},
     Quad{cv::Point2f(150, 120), {860, 150}, {830, 1150}, {110, 1120}},
     Quad{cv::Point2f(1300, 160), {2020, 120}, {2060, 1140}, {1330, 1180}}, Outcome::flagsAll},
    {"two whole sheets side by side, corner squares", kFiducial, 5, {2200, 1300},
     Quad{cv::Point2f(1300, 160), {2020, 120}, {2060, 1140}, {1330, 1180}},
     Quad{cv::Point2f(150, 120), {860, 150}, {830, 1150}, {110, 1120}}, Outcome::flagsAll},
};

TEST(FormsInFrame, ThePageMeantIsReadOrNothingIsGivenAsSure) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("bubblescope_forms_in_frame_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto form = bubblescope::identity::printedFormFromQr(c.qr);
        ASSERT_TRUE(form);
        cv::Mat photo(c.canvas, CV_8UC1, cv::Scalar(60));
        const auto lay = [&](const std::optional<Quad>& at, const Answers& answers) {
            if (at) {
                drawn::placeOnto(photo, filledForm(c.qr, *form, answers), *at);
            }
        };
        if (c.aOnTop) {
            lay(c.b, pupilB);
            lay(c.a, pupilA);
        } else {
            lay(c.a, pupilA);
            lay(c.b, pupilB);
        }
        const std::string input = (dir / (std::string(c.name) + ".png")).string();
        ASSERT_TRUE(imageio::writePng(input, photo));
        const int questions = static_cast<int>(form->questions.size());
        const ProgramRun run =
            runBubblescope({"--input", input, "--out-dir", (dir / "out").string(), "--questions",
                            std::to_string(questions), "--choices", std::to_string(c.choices)});
        ASSERT_EQ(run.exitCode, 0);
        ASSERT_EQ(run.last.value("status", ""), "ok") << run.stdoutText;
        const auto& detected = run.last["detectedChoices"];
        const auto& suspects = run.last["suspects"];
        if (c.outcome == Outcome::readsA) {
            EXPECT_FALSE(run.last.contains("message")) << run.last.dump();
            EXPECT_EQ(agreeing(detected, *form, pupilA), questions) << detected.dump();
            EXPECT_TRUE(suspects.empty()) << suspects.dump();
        } else {
            // Whichever page was read, every answer is flagged and the result says why.
            EXPECT_EQ(run.last.value("message", ""), bubblescope::kSeveralFormsMessage);
            EXPECT_EQ(static_cast<int>(suspects.size()), questions);
        }
    }
    std::filesystem::remove_all(dir);
}

// A photo of a page lying on the pile: a sheet under it, whole in the frame and its code showing, is half
// covered by the page. The page on top shows its print where its answers are, so it is the one meant.
TEST(FormsInFrame, ASheetOfThePileUnderThePageLeavesNoDoubt) {
    const std::filesystem::path sheet = std::filesystem::path(VELUMO_CORPUS_DIR) / "sheets-under" / "photo-hard_00027";
    std::ifstream in(sheet.string() + ".truth.json");
    ASSERT_TRUE(in);
    const auto truth = nlohmann::ordered_json::parse(in);
    const auto dir =
        std::filesystem::temp_directory_path() / ("bubblescope_sheet_on_pile_" + std::to_string(::getpid()));
    const ProgramRun run = runBubblescope({"--input", sheet.string() + ".jpg", "--out-dir", dir.string(),
                                           "--questions", std::to_string(truth["questions"].get<int>()),
                                           "--choices", std::to_string(truth["choices"].get<int>())});
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.last.value("status", ""), "ok") << run.stdoutText;
    EXPECT_FALSE(run.last.contains("message")) << run.last.value("message", "");
    std::set<int> flagged;
    for (const auto& s : run.last["suspects"]) {
        flagged.insert(s["questionIndex"].get<int>());
    }
    EXPECT_LT(flagged.size(), 5u) << "the page's answers are read, not all flagged";
    const auto& detected = run.last["detectedChoices"];
    for (const auto& answer : truth["answers"]) {
        const int q = answer["question"].get<int>() - 1;
        if (flagged.count(q) || answer["mustReview"].get<bool>()) {
            continue;
        }
        SCOPED_TRACE(q + 1);
        if (answer["choice"].is_null()) {
            EXPECT_TRUE(detected[q].is_null());
        } else {
            EXPECT_EQ(detected[q], answer["choice"]);
        }
    }
}

} // namespace
