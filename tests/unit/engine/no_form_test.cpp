// The program on images that hold no answer form: it says so ("no_form" with the user's sentence),
// instead of a sheet whose every answer is blank; and it still reads every form that is there, blank
// ones and ones printed for another question count among them.

#include "drawn_sheet.h"
#include "rendered_form.h"
#include "form_renderer.h"
#include "forms/form_layout.h"
#include "imageio/image_io.h"
#include "run_program.h"

#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <random>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kNoFormMessage = "Görselde cevap formu bulunamadı";


// Our printed form for `qrText`, grey, unfilled.
cv::Mat blankForm(const std::string& qrText, double dpi) {
    return renderedBlankForm(qrText, dpi);
}

// A ruled notebook page: pale, blue lines, a red margin and a few lines of handwriting.
cv::Mat notebookPage(cv::Size size, std::mt19937& random) {
    cv::Mat page(size, CV_8UC3, cv::Scalar(236, 240, 242));
    for (int y = 90; y < size.height - 20; y += 28) {
        cv::line(page, {0, y}, {size.width, y}, cv::Scalar(205, 170, 140), 1, cv::LINE_AA);
    }
    cv::line(page, {70, 0}, {70, size.height}, cv::Scalar(120, 120, 220), 2, cv::LINE_AA);
    std::uniform_int_distribution<int> step(8, 22), rise(-9, 9);
    for (int y = 90 + 28; y < size.height / 2; y += 28) {
        cv::Point at(85, y - 4);
        while (at.x < size.width - 60) {
            const cv::Point next(at.x + step(random), y - 4 + rise(random));
            cv::line(page, at, next, cv::Scalar(90, 50, 40), 2, cv::LINE_AA);
            at = next;
        }
    }
    return page;
}

// A phone photo of a desk with no answer sheet on it: wood grain, pens, a mug seen from above (rings),
// coins, sticky notes with writing, a keyboard's rows of keys and a notebook page lying askew.
cv::Mat deskWithoutForm() {
    std::mt19937 random(7);
    const cv::Size size(2400, 1800);
    cv::Mat desk(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const double grain = 18 * std::sin(y * 0.045 + 3 * std::sin(x * 0.004)) + 8 * std::sin(y * 0.31);
            desk.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(60 + grain),
                                                 cv::saturate_cast<uchar>(100 + grain),
                                                 cv::saturate_cast<uchar>(150 + grain));
        }
    }
    // The notebook page, turned, across the middle.
    const cv::Mat page = notebookPage({900, 1200}, random);
    const cv::Point2f from[] = {{0, 0}, {900, 0}, {900, 1200}, {0, 1200}};
    const cv::Point2f to[] = {{820, 260}, {1660, 420}, {1440, 1560}, {600, 1400}};
    cv::Mat warped;
    cv::Mat mask(page.size(), CV_8UC1, cv::Scalar(255)), warpedMask;
    const cv::Mat h = cv::getPerspectiveTransform(from, to);
    cv::warpPerspective(page, warped, h, size);
    cv::warpPerspective(mask, warpedMask, h, size);
    warped.copyTo(desk, warpedMask);
    // A keyboard at the top: rows of pale keys.
    cv::rectangle(desk, {100, 40}, {1500, 230}, cv::Scalar(40, 40, 40), cv::FILLED);
    for (int row = 0; row < 4; ++row) {
        for (int key = 0; key < 14; ++key) {
            const cv::Point corner(120 + key * 98 + row * 12, 52 + row * 44);
            cv::rectangle(desk, corner, corner + cv::Point(84, 36), cv::Scalar(215, 215, 215), cv::FILLED);
        }
    }
    // A mug from above and a few coins.
    cv::circle(desk, {2000, 500}, 190, cv::Scalar(235, 235, 240), cv::FILLED, cv::LINE_AA);
    cv::circle(desk, {2000, 500}, 150, cv::Scalar(40, 60, 90), cv::FILLED, cv::LINE_AA);
    cv::circle(desk, {2000, 500}, 150, cv::Scalar(200, 200, 205), 10, cv::LINE_AA);
    for (int coin = 0; coin < 5; ++coin) {
        const cv::Point c(1900 + coin * 70, 1000 + (coin % 2) * 60);
        cv::circle(desk, c, 30, cv::Scalar(80, 160, 190), cv::FILLED, cv::LINE_AA);
        cv::circle(desk, c, 30, cv::Scalar(40, 90, 120), 3, cv::LINE_AA);
    }
    // Pens.
    cv::line(desk, {200, 1300}, {700, 1100}, cv::Scalar(160, 50, 20), 26, cv::LINE_AA);
    cv::line(desk, {250, 1500}, {760, 1420}, cv::Scalar(20, 20, 20), 22, cv::LINE_AA);
    // Sticky notes with writing.
    for (int note = 0; note < 3; ++note) {
        const cv::Point corner(150 + note * 230, 500 + note * 90);
        cv::rectangle(desk, corner, corner + cv::Point(200, 200), cv::Scalar(90, 230, 250), cv::FILLED);
        for (int line = 0; line < 4; ++line) {
            cv::line(desk, corner + cv::Point(20, 40 + line * 40), corner + cv::Point(170, 50 + line * 40),
                     cv::Scalar(60, 40, 30), 3, cv::LINE_AA);
        }
    }
    cv::Mat noise(size, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(4));
    desk += noise;
    cv::GaussianBlur(desk, desk, {3, 3}, 0.8);
    return desk;
}

class NoForm : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("bubblescope_no_form_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string outDir() const { return (dir_ / "cache").string(); }

    ProgramRun read(const std::string& image, int questions, int choices) const {
        return runBubblescope({"--input", image, "--out-dir", outDir(), "--questions", std::to_string(questions),
                               "--choices", std::to_string(choices)});
    }

    fs::path dir_;
};

TEST_F(NoForm, AnImageWithoutAFormIsSaidToHoldNoneWithThePaperAndImagesItLookedAt) {
    const std::string white = path("white.png");
    ASSERT_TRUE(imageio::writePng(white, cv::Mat(1400, 1000, CV_8UC1, cv::Scalar(255))));
    const std::string desk = path("desk.jpg");
    ASSERT_TRUE(imageio::writeJpeg(desk, deskWithoutForm(), 90));
    for (const std::string& image : {white, desk}) {
        SCOPED_TRACE(image);
        const ProgramRun run = read(image, 30, 5);
        ASSERT_EQ(run.exitCode, 0) << "a finding about the image, not a failure of the program";
        const auto& j = run.last;
        ASSERT_TRUE(j.is_object()) << run.stdoutText;
        EXPECT_EQ(j["status"], "no_form");
        EXPECT_EQ(j["message"], kNoFormMessage);
        EXPECT_FALSE(j.contains("detectedChoices")) << "no answers, not blank answers";
        EXPECT_FALSE(j.contains("sections"));
        ASSERT_TRUE(j["paperCorners"].is_array());
        EXPECT_EQ(j["paperCorners"].size(), 4u);
        EXPECT_TRUE(j["cornersSource"].is_string());
        // What it looked at is named, so nothing it wrote is left without a name.
        std::size_t named = 0;
        for (const char* key : {"flatImagePath", "overlayImagePath"}) {
            ASSERT_TRUE(j[key].is_string()) << key;
            EXPECT_TRUE(fs::exists(j[key].get<std::string>())) << key;
            ++named;
        }
        std::size_t written = 0;
        for (const auto& entry : fs::directory_iterator(outDir())) {
            (void)entry;
            ++written;
        }
        EXPECT_EQ(written, named);
        fs::remove_all(outDir());
    }

    // Where the paper lies is another question: the corner editor still gets its preview.
    const ProgramRun detect = runBubblescope({"--input", white, "--out-dir", outDir(), "--detect-only"});
    EXPECT_EQ(detect.last["status"], "ok");
    EXPECT_TRUE(detect.last["sourcePreviewPath"].is_string());
    EXPECT_TRUE(detect.last["flatImagePath"].is_string());
}

// Forms that are there are read, whatever their answers and whatever exam they are read for: a blank
// form places its questions, and so does a form printed with more or fewer questions, or choices, than
// the exam's.
TEST_F(NoForm, EveryFormThatIsThereIsRead) {
    const cv::Mat form = blankForm("VELUMO;v=1;t=ktt-40;f=kttFiducial;q=40;c=5;s=40", 150);
    ASSERT_FALSE(form.empty());
    const std::string blank = path("blank.png");
    const bubblescope::Quad at = drawn::rotatedCorners(form.size(), {1600, 2000}, 4, 0.9);
    ASSERT_TRUE(imageio::writePng(blank, drawn::placeOnBackground(form, {1600, 2000}, at, 70)));
    const std::string samples = VELUMO_SAMPLES_DIR;
    struct Case {
        std::string image;
        int questions;
        int choices;
    };
    const Case cases[] = {
        {blank, 40, 5},                              // a blank form of ours
        {blank, 20, 5},                              // ... read for an exam of fewer questions
        {samples + "/scan_00005.jpg", 30, 5},        // a 40-question form, the default exam of 30
        {samples + "/photo_00005.jpg", 60, 5},       // more questions than printed
        {samples + "/scan_00004.png", 30, 5},        // a 4-choice form read for a 5-choice exam
        {samples + "/photo_00001.jpg", 30, 5},       // the same form on a photo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image + " " + std::to_string(c.questions) + "x" + std::to_string(c.choices));
        const ProgramRun run = read(c.image, c.questions, c.choices);
        ASSERT_TRUE(run.last.is_object()) << run.stdoutText;
        EXPECT_EQ(run.last["status"], "ok") << run.stdoutText;
        ASSERT_TRUE(run.last["detectedChoices"].is_array());
        EXPECT_EQ(run.last["detectedChoices"].size(), static_cast<std::size_t>(c.questions));
    }
    const ProgramRun blankRead = read(blank, 40, 5);
    for (const auto& choice : blankRead.last["detectedChoices"]) {
        EXPECT_TRUE(choice.is_null()) << "nothing is marked on a blank form";
    }
}

// Our form printed for four choices, read for a five-choice exam: the pupil marked its four columns, and
// those marks are the answers, as they are when the exam has four choices (not every row flagged blank).
TEST_F(NoForm, AFormOfFewerChoicesGivesTheMarksOnItsOwnColumns) {
    const std::string samples = VELUMO_SAMPLES_DIR;
    for (const std::string image : {samples + "/scan_00004.png", samples + "/photo_00001.jpg"}) {
        SCOPED_TRACE(image);
        const ProgramRun asPrinted = read(image, 30, 4);
        const ProgramRun forMore = read(image, 30, 5);
        ASSERT_TRUE(asPrinted.last.is_object() && forMore.last.is_object()) << forMore.stdoutText;
        EXPECT_EQ(forMore.last["status"], "ok");
        EXPECT_EQ(forMore.last["detectedChoices"], asPrinted.last["detectedChoices"]);
        std::size_t marked = 0;
        for (const auto& choice : forMore.last["detectedChoices"]) {
            marked += choice.is_null() ? 0 : 1;
        }
        EXPECT_GE(marked, 20u) << "the form's marks are read";
        auto flagged = [](const ProgramRun& run) {
            std::vector<int> questions;
            for (const auto& suspect : run.last["suspects"]) {
                questions.push_back(suspect["questionIndex"].get<int>());
            }
            return questions;
        };
        EXPECT_EQ(flagged(forMore), flagged(asPrinted));
    }
}

// Our form printed for five choices, read for a four-choice exam: no answer row is the exam's, and the
// QR code tells why.
TEST_F(NoForm, AFormOfAnotherChoiceCountSaysWhyItDoesNotServe) {
    const ProgramRun run = read(std::string(VELUMO_SAMPLES_DIR) + "/scan_00005.jpg", 30, 4);
    ASSERT_TRUE(run.last.is_object()) << run.stdoutText;
    EXPECT_EQ(run.last["status"], "no_form");
    EXPECT_EQ(run.last["message"], "Görselde bu sınava uyan cevap formu bulunamadı: formda 5 şık var, sınavda 4.");
}

} // namespace
