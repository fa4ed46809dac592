// Our forms found in a photo from their QR code and registration marks, where the paper's outline
// misleads: the page lies on a larger white page, which a paper search takes for the sheet.

#include "bubblescope/paper/paper_finder.h"
#include "rendered_form.h"
#include "bubblescope/forms/paper_from_form.h"
#include "drawn_sheet.h"
#include "forms/form_layout.h"
#include "form_renderer.h"
#include "identity/printed_layout.h"
#include "imageio/image_io.h"
#include "run_program.h"

#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

namespace {

using bubblescope::Quad;

const char* const kTimingLeft = "VELUMO;v=1;t=ktt-t-30;f=kttTiming;q=30;c=4;s=30";
const char* const kSekonic = "VELUMO;v=1;t=sek-100;f=sekonicTiming;q=100;c=5;s=25,25,25,25";
const char* const kFiducial = "VELUMO;v=1;t=tyt-120;f=kttFiducial;q=120;c=5;s=40,20,40,20";


// The choice filled on question `q` when every `every`-th question is filled; none otherwise.
std::optional<int> filledChoice(std::size_t q, int every, std::size_t choices) {
    if (every <= 0 || q % static_cast<std::size_t>(every) != 0) {
        return std::nullopt;
    }
    return static_cast<int>(q % choices);
}

// The questions whose reported choice is not the one `renderForm` filled (or not none where it
// filled none).
int wrongAnswers(const nlohmann::ordered_json& detected, const bubblescope::identity::PrintedForm& form,
                 int every) {
    int wrong = 0;
    for (std::size_t q = 0; q < form.questions.size() && q < detected.size(); ++q) {
        const auto expected = filledChoice(q, every, form.questions[q].centres.size());
        const bool same =
            expected ? detected[q].is_number() && detected[q].get<int>() == *expected : detected[q].is_null();
        wrong += same ? 0 : 1;
    }
    return wrong;
}

// The printed form, grey, at `dpi`, with one choice of every `every`-th question filled.
cv::Mat renderForm(const std::string& qrText, double dpi, const bubblescope::identity::PrintedForm& form,
                   int every) {
    cv::Mat grey = renderedBlankForm(qrText, dpi);
    if (grey.empty()) {
        return {};
    }
    const float d = form.answerDiameter * static_cast<float>(grey.cols);
    for (std::size_t q = 0; q < form.questions.size(); ++q) {
        const auto& centres = form.questions[q].centres;
        const auto choice = filledChoice(q, every, centres.size());
        if (!choice) {
            continue;
        }
        const cv::Point2f c = centres[static_cast<std::size_t>(*choice)];
        cv::circle(grey, cv::Point2f(c.x * grey.cols, c.y * grey.rows), cvRound(0.42f * d), 40, cv::FILLED);
    }
    return grey;
}

// A larger white page (lines of text as grey bars) on a dark desk, the form laid on it at `corners`.
cv::Mat formOnPage(const cv::Mat& form, cv::Size canvas, const Quad& corners) {
    cv::Mat photo(canvas, CV_8UC1, cv::Scalar(70));
    const cv::Point page[] = {
        {20, 30}, {canvas.width - 15, 10}, {canvas.width - 30, canvas.height - 20}, {10, canvas.height - 40}};
    cv::fillConvexPoly(photo, page, 4, cv::Scalar(232));
    for (int y = 80; y < canvas.height - 80; y += 45) {
        cv::line(photo, {90, y}, {canvas.width - 120, y + 25}, cv::Scalar(150), 4);
    }
    drawn::placeOnto(photo, form, corners);
    return photo;
}

cv::Matx33d pageToPixels(const Quad& corners) {
    const cv::Point2f unit[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return cv::getPerspectiveTransform(unit, corners.data());
}

cv::Point2f apply(const cv::Matx33d& h, cv::Point2f p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1);
    return {static_cast<float>(v[0] / v[2]), static_cast<float>(v[1] / v[2])};
}

float worstCornerError(const Quad& found, const Quad& truth) {
    float worst = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        worst = std::max(worst, static_cast<float>(cv::norm(found[i] - truth[i])));
    }
    return worst;
}

struct Placement {
    const char* qr;
    Quad corners;    // the page's corners on a 1500 x 1400 photo
    float tolerance; // pixels, at any corner; the page is about 1100 px high
};

// Tilted (perspective) and turned pages. Four corner squares fix the page to a pixel. A track along
// one side and the QR code fix that side, the dashes growing down a page tilted away from the camera;
// the far side is tilted until the page's outline lies on the paper's edges, which place it to a
// pixel or two.
const Placement kPlacements[] = {
    {kTimingLeft, {cv::Point2f(420, 140), {1090, 210}, {1180, 1290}, {330, 1230}}, 6},
    {kTimingLeft, {cv::Point2f(1250, 300), {1200, 1120}, {330, 1060}, {410, 250}}, 6},
    {kSekonic, {cv::Point2f(470, 120), {1060, 250}, {1200, 1300}, {260, 1330}}, 6},
    {kFiducial, {cv::Point2f(450, 120), {1120, 180}, {1150, 1320}, {380, 1250}}, 6},
    {kFiducial, {cv::Point2f(1150, 1280), {420, 1240}, {460, 150}, {1180, 110}}, 6},
};

TEST(PaperFromForm, QrCodeAndMarksPlaceThePageOfEveryFamily) {
    for (const auto& placement : kPlacements) {
        SCOPED_TRACE(placement.qr);
        const auto form = bubblescope::identity::printedFormFromQr(placement.qr);
        ASSERT_TRUE(form);
        const cv::Mat sheet = renderForm(placement.qr, 100, *form, 3);
        ASSERT_FALSE(sheet.empty());
        const cv::Mat photo = formOnPage(sheet, {1500, 1400}, placement.corners);
        const cv::Matx33d h = pageToPixels(placement.corners);
        // The QR code's corners as a decoder gives them: within a pixel or two.
        std::array<cv::Point2f, 4> qr;
        const auto printed = bubblescope::identity::cornersOf(form->qr);
        const cv::Point2f jitter[] = {{1.5f, -1}, {-1, 1.5f}, {1, 1}, {-1.5f, -1}};
        for (std::size_t i = 0; i < qr.size(); ++i) {
            qr[i] = apply(h, printed[i]) + jitter[i];
        }
        const auto located = bubblescope::locateFormOnImage(photo, *form, qr, bubblescope::PaperTuning{});
        ASSERT_TRUE(located);
        EXPECT_LT(worstCornerError(located->corners, placement.corners), placement.tolerance);
    }
}

TEST(PaperFromForm, APageWithoutTheFormsMarksIsNotPlaced) {
    // The QR text names a form, but the page shows none of its marks (another form carrying a copied
    // code, say): its QR code alone is no place for the page.
    const auto form = bubblescope::identity::printedFormFromQr(kTimingLeft);
    ASSERT_TRUE(form);
    const Quad corners{cv::Point2f(420, 140), {1090, 210}, {1180, 1290}, {330, 1230}};
    cv::Mat blank(1169, 827, CV_8UC1, cv::Scalar(245));
    const cv::Matx33d h = pageToPixels(corners);
    const auto printed = bubblescope::identity::cornersOf(form->qr);
    std::array<cv::Point2f, 4> qr;
    for (std::size_t i = 0; i < qr.size(); ++i) {
        qr[i] = apply(h, printed[i]);
    }
    const cv::Mat photo = formOnPage(blank, {1500, 1400}, corners);
    EXPECT_FALSE(bubblescope::locateFormOnImage(photo, *form, qr, bubblescope::PaperTuning{}));
}

struct PageOnPage {
    const char* qr;
    int choices;
    Quad corners;           // on an 1800 x 1750 photo
    double cornerTolerance; // pixels; the page is about 1300 px high
};

// Corner squares fix the page to a few pixels. A timing track with the QR code beside it fixes only
// its own side: under a steep tilt the far side, much shorter than the track side in the first two
// pages, is off by more than a ring from the guess the code and track give, and its tilt is found on
// the paper's edges. The last two pages lean away from the camera along the track, whose dashes grow
// by half down the page.
const PageOnPage kPagesOnPages[] = {
    {kFiducial, 5, {cv::Point2f(520, 220), {1310, 260}, {1370, 1560}, {470, 1510}}, 10},
    {kSekonic, 5, {cv::Point2f(470, 200), {1330, 330}, {1320, 1400}, {420, 1560}}, 8},
    {kSekonic, 5, {cv::Point2f(1340, 1560), {460, 1420}, {480, 320}, {1360, 180}}, 8},
    {kSekonic, 5, {cv::Point2f(560, 260), {1230, 230}, {1450, 1600}, {380, 1530}}, 8},
    {kSekonic, 5, {cv::Point2f(560, 160), {1270, 330}, {1420, 1610}, {300, 1640}}, 8},
};

TEST(PaperFromForm, TheProgramReadsOurFormLyingOnALargerPage) {
    // The paper search takes the larger page underneath for the sheet; the form's own QR code and
    // marks place it, and its answers are read at their printed places.
    for (const auto& page : kPagesOnPages) {
        SCOPED_TRACE(page.qr);
        const auto form = bubblescope::identity::printedFormFromQr(page.qr);
        ASSERT_TRUE(form);
        const int every = 2;
        const cv::Mat sheet = renderForm(page.qr, 120, *form, every);
        const Quad& corners = page.corners;
        const cv::Mat photo = formOnPage(sheet, {1800, 1750}, corners);
        const auto dir =
            std::filesystem::temp_directory_path() / ("bubblescope_form_paper_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string input = (dir / "on_page.png").string();
        ASSERT_TRUE(imageio::writePng(input, photo));
        const int questions = static_cast<int>(form->questions.size());
        const ProgramRun run =
            runBubblescope({"--input", input, "--out-dir", (dir / "out").string(), "--questions",
                            std::to_string(questions), "--choices", std::to_string(page.choices)});
        std::filesystem::remove_all(dir);
        ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
        const auto& result = run.last;
        ASSERT_TRUE(result.contains("paperCorners")) << run.stdoutText;
        EXPECT_EQ(result["cornersSource"], "auto");
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const cv::Point2f at(result["paperCorners"][i][0].get<float>() * 1800,
                                 result["paperCorners"][i][1].get<float>() * 1750);
            EXPECT_LT(cv::norm(at - corners[i]), page.cornerTolerance) << "corner " << i;
        }
        ASSERT_EQ(result["detectedChoices"].size(), form->questions.size());
        EXPECT_EQ(wrongAnswers(result["detectedChoices"], *form, every), 0);
    }
}

TEST(PaperFromForm, AnOutlineTakingInThePageUnderneathIsCorrectedEvenWhereTheAnswersRegister) {
    // Our corner-square form lies over another page of nearly its own white, which runs out from under
    // its right and bottom edges: the paper search takes both for the sheet. The squares still register
    // the answers on that flat sheet, but its QR code lies far from its printed place there, so the
    // form's print places the page and the reported corners are the form's own.
    const auto form = bubblescope::identity::printedFormFromQr(kFiducial);
    ASSERT_TRUE(form);
    const int every = 2;
    const cv::Mat sheet = renderForm(kFiducial, 120, *form, every);
    const Quad corners{cv::Point2f(280, 180), {1120, 210}, {1100, 1400}, {250, 1370}};
    cv::Mat photo(1750, 1800, CV_8UC1, cv::Scalar(70));
    const cv::Point under[] = {{700, 150}, {1330, 140}, {1310, 1560}, {220, 1580}};
    cv::fillConvexPoly(photo, under, 4, cv::Scalar(248));
    drawn::placeOnto(photo, sheet, corners);
    const auto dir =
        std::filesystem::temp_directory_path() / ("bubblescope_form_over_page_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = (dir / "over_page.png").string();
    ASSERT_TRUE(imageio::writePng(input, photo));
    const int questions = static_cast<int>(form->questions.size());
    const ProgramRun run = runBubblescope({"--input", input, "--out-dir", (dir / "out").string(),
                                           "--questions", std::to_string(questions), "--choices", "5"});
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    const auto& result = run.last;
    ASSERT_TRUE(result.contains("paperCorners")) << run.stdoutText;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const cv::Point2f at(result["paperCorners"][i][0].get<float>() * 1800,
                             result["paperCorners"][i][1].get<float>() * 1750);
        EXPECT_LT(cv::norm(at - corners[i]), 10) << "corner " << i;
    }
    ASSERT_EQ(result["detectedChoices"].size(), form->questions.size());
    EXPECT_EQ(wrongAnswers(result["detectedChoices"], *form, every), 0);
}

// `sheet` with its QR code painted over with paper: a code a photo's smear or a fold has made unreadable.
cv::Mat withoutQrCode(cv::Mat sheet, const bubblescope::identity::PrintedForm& form) {
    const cv::Rect2f qr = form.qr;
    cv::rectangle(sheet,
                  cv::Rect(cvRound((qr.x - 0.01f) * sheet.cols), cvRound((qr.y - 0.01f) * sheet.rows),
                           cvRound((qr.width + 0.02f) * sheet.cols),
                           cvRound((qr.height + 0.02f) * sheet.rows)),
                  cv::Scalar(245), cv::FILLED);
    return sheet;
}

TEST(PaperFromForm, OurFormWhoseQrCodeCannotBeReadIsReadAsPrintedForTheExam) {
    // A smeared photo of our 30-question timing-track form whose QR code is gone: the form printed for
    // exactly this exam is tried, and its answers register on their rings. No QR text is reported.
    const auto form = bubblescope::identity::printedFormFromQr(kTimingLeft);
    ASSERT_TRUE(form);
    const int every = 2;
    const cv::Mat sheet = withoutQrCode(renderForm(kTimingLeft, 120, *form, every), *form);
    const Quad corners{cv::Point2f(260, 190), {1210, 240}, {1170, 1560}, {200, 1500}};
    cv::Mat photo(1750, 1450, CV_8UC1, cv::Scalar(70));
    drawn::placeOnto(photo, sheet, corners);
    // A hand that moved: nine pixels of smear across the rows.
    cv::Mat smear = cv::Mat::zeros(9, 9, CV_32F);
    smear.row(4).setTo(1.0f / 9);
    cv::filter2D(photo, photo, -1, smear);
    const auto dir =
        std::filesystem::temp_directory_path() / ("bubblescope_plain_form_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = (dir / "smeared.jpg").string();
    ASSERT_TRUE(imageio::writeJpeg(input, photo, 80));
    const int questions = static_cast<int>(form->questions.size());
    const ProgramRun run = runBubblescope({"--input", input, "--out-dir", (dir / "out").string(),
                                           "--questions", std::to_string(questions), "--choices", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    const auto& result = run.last;
    EXPECT_TRUE(!result.contains("qrCode") || result["qrCode"].is_null()) << result["qrCode"];
    ASSERT_EQ(result["detectedChoices"].size(), form->questions.size());
    EXPECT_EQ(wrongAnswers(result["detectedChoices"], *form, every), 0);
    EXPECT_LT(result["suspects"].size(), 3u);
    std::filesystem::remove_all(dir);
}

TEST(PaperFromForm, OurFormBesideALargerPageIsReadOnTheNextOutline) {
    // Our timing-track form, its QR code gone, lies on the desk below a larger lined page, which the
    // paper search takes for the sheet: no answer is found on that page, and the form is read on the
    // search's next outline instead, its corners and answers reported from there.
    const auto form = bubblescope::identity::printedFormFromQr(kTimingLeft);
    ASSERT_TRUE(form);
    const int every = 2;
    const cv::Mat sheet = withoutQrCode(renderForm(kTimingLeft, 120, *form, every), *form);
    cv::Mat photo(2450, 1600, CV_8UC1, cv::Scalar(70));
    const Quad page{cv::Point2f(40, 30), {1560, 60}, {1540, 1020}, {20, 990}};
    cv::Mat lined(960, 1520, CV_8UC1, cv::Scalar(236));
    for (int y = 90; y < lined.rows - 90; y += 60) {
        cv::line(lined, {120, y}, {lined.cols - 160, y}, cv::Scalar(90), 5);
    }
    drawn::placeOnto(photo, lined, page);
    const Quad corners{cv::Point2f(330, 1110), {1240, 1140}, {1220, 2380}, {290, 2350}};
    drawn::placeOnto(photo, sheet, corners);
    cv::GaussianBlur(photo, photo, cv::Size(3, 3), 0);
    const Quad chosen = bubblescope::findPaper(photo, bubblescope::PaperTuning{}).corners;
    ASSERT_LT(bubblescope::cornerDistance(chosen, page), 30)
        << "the fixture needs the larger page chosen first: " << chosen[0] << chosen[1] << chosen[2]
        << chosen[3];
    const auto dir =
        std::filesystem::temp_directory_path() / ("bubblescope_form_beside_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = (dir / "beside.png").string();
    ASSERT_TRUE(imageio::writePng(input, photo));
    const int questions = static_cast<int>(form->questions.size());
    const ProgramRun run = runBubblescope({"--input", input, "--out-dir", (dir / "out").string(),
                                           "--questions", std::to_string(questions), "--choices", "4"});
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    const auto& result = run.last;
    ASSERT_TRUE(result.contains("paperCorners")) << run.stdoutText;
    Quad reported;
    for (std::size_t i = 0; i < reported.size(); ++i) {
        reported[i] = cv::Point2f(result["paperCorners"][i][0].get<float>() * 1600,
                                  result["paperCorners"][i][1].get<float>() * 2450);
    }
    EXPECT_LT(bubblescope::cornerDistance(reported, corners), 8) << reported[0] << reported[2];
    ASSERT_EQ(result["detectedChoices"].size(), form->questions.size());
    EXPECT_EQ(wrongAnswers(result["detectedChoices"], *form, every), 0);
    EXPECT_LT(result["suspects"].size(), 3u);
}

} // namespace

namespace {

// The program's reading of `photo` (written as a PNG), or null where it did not run; `extra` are more
// arguments (corners given by hand).
nlohmann::ordered_json readPhoto(const cv::Mat& photo, const std::string& name, int questions, int choices,
                                 const std::vector<std::string>& extra = {}) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("bubblescope_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = (dir / (name + ".png")).string();
    if (!imageio::writePng(input, photo)) {
        return nullptr;
    }
    std::vector<std::string> args{"--input",     input, "--out-dir", (dir / "out").string(), "--questions",
                                  std::to_string(questions), "--choices", std::to_string(choices)};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProgramRun run = runBubblescope(args);
    std::filesystem::remove_all(dir);
    return run.exitCode == 0 ? run.last : nullptr;
}

struct Unflagged {
    int answers = 0; // questions given without a flag
    int wrong = 0;   // ... of them not the choice filled
};

Unflagged unflaggedAnswers(const nlohmann::ordered_json& result, const bubblescope::identity::PrintedForm& form,
                           int questions, int every) {
    std::set<int> flagged;
    for (const auto& s : result["suspects"]) {
        flagged.insert(s["questionIndex"].get<int>());
    }
    Unflagged out;
    const auto& detected = result["detectedChoices"];
    for (int q = 0; q < questions && q < static_cast<int>(detected.size()); ++q) {
        if (flagged.count(q) > 0) {
            continue;
        }
        const auto i = static_cast<std::size_t>(q);
        const auto expected = filledChoice(i, every, form.questions[i].centres.size());
        const bool same =
            expected ? detected[i].is_number() && detected[i].get<int>() == *expected : detected[i].is_null();
        ++out.answers;
        out.wrong += same ? 0 : 1;
    }
    return out;
}

struct PartOfThePage {
    const char* what;
    const char* corners; // --corners, fractions of the photo
    int minUnflagged;    // answers that must still be given without a flag
};

// Parts of our 120-question corner-square form taken for the sheet, for an exam of its first 70
// questions (four of its six blocks), as a paper search does on a busy desk or with a corner out of
// the frame. On its right half the search finds the last three blocks and would number them from the
// first question; the code shows away from its printed place, and the blocks are not the printed ones
// where it puts them: nothing of it is given as sure. Its left part, without the code, holds every
// block the exam needs: read as it is.
const PartOfThePage kPartsOfThePage[] = {
    {"the right half", "0.52,0.02,0.98,0.02,0.98,0.98,0.52,0.98", 0},
    {"the left three quarters", "0.02,0.02,0.72,0.02,0.72,0.98,0.02,0.98", 60},
};

TEST(PaperFromForm, APartOfThePageTakenForTheSheetGivesNoAnswerOffItsPrint) {
    const auto form = bubblescope::identity::printedFormFromQr(kFiducial);
    ASSERT_TRUE(form);
    // Every seventh question filled: blocks of 20 numbered from the wrong one read other answers.
    const int every = 7, questions = 70;
    const cv::Mat sheet = renderForm(kFiducial, 120, *form, every);
    cv::Mat photo(1500, 1100, CV_8UC1, cv::Scalar(60));
    drawn::placeOnto(photo, sheet, {cv::Point2f(0, 0), {1100, 0}, {1100, 1500}, {0, 1500}});
    for (const auto& part : kPartsOfThePage) {
        SCOPED_TRACE(part.what);
        const auto result = readPhoto(photo, "part_page", questions, 5, {"--corners", part.corners});
        ASSERT_TRUE(result.is_object());
        ASSERT_EQ(result["detectedChoices"].size(), static_cast<std::size_t>(questions));
        const Unflagged given = unflaggedAnswers(result, *form, questions, every);
        EXPECT_EQ(given.wrong, 0) << "of " << given.answers << " unflagged";
        EXPECT_GE(given.answers, part.minUnflagged);
    }
}

TEST(PaperFromForm, ThreeCornerSquaresAndTheCodeBesideTheFourthPlaceAPageInPerspective) {
    // Our corner-square form photographed at a slant, its top-right corner (the square beside the QR
    // code) out of the frame. The three squares left and the code are four places across the page: the
    // page they give is in perspective, to a few pixels at every corner, also the one out of the frame.
    const auto form = bubblescope::identity::printedFormFromQr(kFiducial);
    ASSERT_TRUE(form);
    const cv::Mat sheet = renderForm(kFiducial, 100, *form, 3);
    const Quad corners{cv::Point2f(420, 210), {1540, 110}, {1470, 1700}, {130, 1560}};
    const cv::Mat photo = formOnPage(sheet, {1500, 1750}, corners);
    const cv::Matx33d h = pageToPixels(corners);
    std::array<cv::Point2f, 4> qr;
    const auto printed = bubblescope::identity::cornersOf(form->qr);
    for (std::size_t i = 0; i < qr.size(); ++i) {
        qr[i] = apply(h, printed[i]);
    }
    const auto located = bubblescope::locateFormOnImage(photo, *form, qr, bubblescope::PaperTuning{});
    ASSERT_TRUE(located);
    EXPECT_LT(worstCornerError(located->corners, corners), 8);
}

TEST(PaperFromForm, TwoCornerSquaresAndTheCodeAcrossFromThemPlaceAPageWhoseSideIsOutOfTheFrame) {
    // Our corner-square form photographed with its right side just out of the frame: both squares on
    // that side are gone, and a filled bubble lies about where the rough mapping looks for one. The
    // two squares left and the QR code across the page from them place it, the right side past the
    // frame too.
    const auto form = bubblescope::identity::printedFormFromQr(kFiducial);
    ASSERT_TRUE(form);
    const cv::Mat sheet = renderForm(kFiducial, 100, *form, 1);
    const Quad corners{cv::Point2f(86, 80), {1074, 60}, {1090, 1450}, {100, 1470}};
    cv::Mat photo(1500, 1000, CV_8UC1, cv::Scalar(60));
    drawn::placeOnto(photo, sheet, corners);
    const cv::Matx33d h = pageToPixels(corners);
    std::array<cv::Point2f, 4> qr;
    const auto printed = bubblescope::identity::cornersOf(form->qr);
    for (std::size_t i = 0; i < qr.size(); ++i) {
        qr[i] = apply(h, printed[i]);
    }
    const auto located = bubblescope::locateFormOnImage(photo, *form, qr, bubblescope::PaperTuning{});
    ASSERT_TRUE(located);
    EXPECT_LT(worstCornerError(located->corners, corners), 10);
}

TEST(PaperFromForm, OnAPageCutByTheFrameTheQuestionsPastItAreFlaggedAndTheOthersRead) {
    // The same photo read by the program: the paper's corners past the frame are kept, the answer
    // blocks in the frame register on their rings and are read as sure; a question with a bubble past
    // the frame (or right at its edge) has no answer and is flagged, never read as blank.
    const auto form = bubblescope::identity::printedFormFromQr(kFiducial);
    ASSERT_TRUE(form);
    const int every = 2;
    const cv::Mat sheet = renderForm(kFiducial, 100, *form, every);
    const Quad corners{cv::Point2f(86, 80), {1074, 60}, {1090, 1450}, {100, 1470}};
    cv::Mat photo(1500, 1000, CV_8UC1, cv::Scalar(60));
    drawn::placeOnto(photo, sheet, corners);
    const auto dir = std::filesystem::temp_directory_path() / ("bubblescope_cut_page_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = (dir / "cut.png").string();
    ASSERT_TRUE(imageio::writePng(input, photo));
    const int questions = static_cast<int>(form->questions.size());
    const ProgramRun run = runBubblescope({"--input", input, "--out-dir", (dir / "out").string(),
                                           "--questions", std::to_string(questions), "--choices", "5"});
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    const auto& result = run.last;
    ASSERT_EQ(result["status"], "ok") << run.stdoutText;
    ASSERT_EQ(result["detectedChoices"].size(), form->questions.size());
    std::set<int> flagged;
    for (const auto& s : result["suspects"]) {
        flagged.insert(s["questionIndex"].get<int>());
    }
    const cv::Matx33d h = pageToPixels(corners);
    const float diameter = form->answerDiameter * 988;
    int past = 0, sure = 0;
    for (std::size_t q = 0; q < form->questions.size(); ++q) {
        SCOPED_TRACE(q);
        float right = 0;
        for (const auto& c : form->questions[q].centres) {
            right = std::max(right, apply(h, c).x);
        }
        const auto& detected = result["detectedChoices"][q];
        const bool isFlagged = flagged.count(static_cast<int>(q)) > 0;
        if (right > 1000 - diameter) { // a bubble past the frame, or at its edge
            ++past;
            EXPECT_TRUE(detected.is_null());
            EXPECT_TRUE(isFlagged);
            continue;
        }
        const auto expected = filledChoice(q, every, form->questions[q].centres.size());
        const bool rightAnswer = expected ? detected.is_number() && detected.get<int>() == *expected
                                           : detected.is_null();
        EXPECT_TRUE(rightAnswer || isFlagged) << "wrong and not flagged";
        sure += rightAnswer && !isFlagged ? 1 : 0;
    }
    EXPECT_GT(past, 0); // the frame does cut a block
    EXPECT_GE(sure, questions - past - 4);
}

} // namespace
