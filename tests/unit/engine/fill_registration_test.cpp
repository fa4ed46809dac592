// Our forms scanned at 1 bit, where the drop-out rings vanish: the answers are read at the places the
// form's own marks give only when the filled marks sit on them.
#include "bubblescope/forms/fill_registration.h"
#include "bubblescope/forms/form_placement.h"
#include "bubblescope/forms/printed_answers.h"
#include "bubblescope/forms/registration_marks.h"
#include "drawn_form.h"
#include "forms/form_layout.h"
#include "identity/printed_layout.h"
#include "imageio/image_io.h"
#include "run_program.h"

#include <filesystem>
#include "identity/qr_deblur.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <unistd.h>

namespace {

using bubblescope::mapPoint;
using bubblescope::PageMapping;
using drawnform::kDeskMargin;
using drawnform::kPxPerMm;

constexpr int kQuestions = 100;

struct RinglessScan {
    forms::FormLayout layout;
    bubblescope::identity::PrintedForm form;
    cv::Mat grey;     // the page alone, 0 or 255
    PageMapping page; // page fractions to pixels of `grey`
};

// A 1-bit scan of the page: the rings gone, the marks, numbers and the form's marks black.
RinglessScan ringlessScan(forms::FormFamily family, const drawnform::Filling& given = {},
                          bool keepRings = false) {
    forms::FormDefinition definition;
    definition.templateId = "bilevel-" + std::to_string(kQuestions);
    definition.family = family;
    definition.questionCount = kQuestions;
    definition.choiceCount = 5;
    RinglessScan out;
    out.layout = *forms::computeFormLayout(definition).layout;
    out.form = *bubblescope::identity::printedFormFromQr(out.layout.qrText);
    drawnform::Filling filling = given;
    filling.ringless = [keepRings](int) { return !keepRings; };
    const cv::Mat drawn = drawnform::drawnForm(out.layout, filling);
    const int w = static_cast<int>(std::lround(out.layout.pageWidthMm * kPxPerMm));
    const int h = static_cast<int>(std::lround(out.layout.pageHeightMm * kPxPerMm));
    cv::threshold(drawn(cv::Rect(kDeskMargin, kDeskMargin, w, h)), out.grey, 128, 255, cv::THRESH_BINARY);
    out.page = PageMapping(w, 0, 0, 0, h, 0, 0, 0, 1);
    return out;
}

std::optional<bubblescope::PrintedPlaces> onFills(const RinglessScan& scan, const cv::Mat& grey,
                                                  const PageMapping& page) {
    const bubblescope::RingImage rings(grey, static_cast<float>(kPxPerMm));
    return bubblescope::registerAnswersOnFills(grey, rings, scan.form, page, kQuestions);
}

// The page's mapping with the printed page squeezed across by `share` about its right edge: the timing
// track down that edge stays put, the answer columns to its left move.
PageMapping squeezedFromTheRight(const PageMapping& page, float share) {
    return page * PageMapping(1 - share, 0, share, 0, 1, 0, 0, 0, 1);
}

TEST(FillRegistration, RinglessScanIsReadAtItsPrintedPlaces) {
    for (const auto family : {forms::FormFamily::sekonicTiming, forms::FormFamily::kttFiducial}) {
        const auto scan = ringlessScan(family);
        // The ring registration has nothing to lay the blocks on.
        const bubblescope::RingImage rings(scan.grey, static_cast<float>(kPxPerMm));
        EXPECT_FALSE(bubblescope::registerAnswers(rings, scan.form, scan.page, kQuestions));
        const auto places = onFills(scan, scan.grey, scan.page);
        ASSERT_TRUE(places.has_value()) << forms::familyName(family);
        double worst = 0;
        for (std::size_t q = 0; q < kQuestions; ++q) {
            for (std::size_t c = 0; c < 5; ++c) {
                worst = std::max(worst, cv::norm(places->questions[q][c] -
                                                 mapPoint(scan.page, scan.form.questions[q].centres[c])));
            }
        }
        EXPECT_LT(worst, 0.1 * places->ringDiameter) << forms::familyName(family);
        const auto read =
            bubblescope::readPrintedAnswers(scan.grey, {}, scan.form, *places, kQuestions, 5, {});
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->detectedChoices.size(), static_cast<std::size_t>(kQuestions));
        for (int q = 0; q < kQuestions; ++q) {
            EXPECT_EQ(read->detectedChoices[static_cast<std::size_t>(q)], q % 5) << q;
        }
        EXPECT_TRUE(read->suspects.empty()) << forms::familyName(family);
    }
}

TEST(FillRegistration, InkBesideTheMarksIsFlagged) {
    auto scan = ringlessScan(forms::FormFamily::sekonicTiming);
    const auto places = onFills(scan, scan.grey, scan.page);
    ASSERT_TRUE(places.has_value());
    const auto centre = [&](int q, int c) {
        return cv::Point(places->questions[static_cast<std::size_t>(q)][static_cast<std::size_t>(c)]);
    };
    const int radius = static_cast<int>(places->ringDiameter / 2);
    // Question 3 has choice 4 circled besides its fill (choice 3); question 7 a scanner's speck in
    // choice 0; question 12 a light fill in choice 0 that the threshold broke into a few dots.
    cv::circle(scan.grey, centre(3, 4), radius - 1, cv::Scalar(0), 2);
    scan.grey.at<uchar>(centre(7, 0) + cv::Point(3, -2)) = 0;
    for (int dy = -radius / 2; dy <= radius / 2; dy += 3) {
        for (int dx = -radius / 2; dx <= radius / 2; dx += 3) {
            scan.grey.at<uchar>(centre(12, 0) + cv::Point(dx, dy)) = 0;
        }
    }
    const auto read = bubblescope::readPrintedAnswers(scan.grey, {}, scan.form, *places, kQuestions, 5, {});
    ASSERT_TRUE(read.has_value());
    std::vector<int> flagged;
    for (const auto& s : read->suspects) {
        flagged.push_back(s.questionIndex);
    }
    EXPECT_EQ(flagged, (std::vector<int>{3, 12}));
    EXPECT_EQ(read->detectedChoices[3], 3);
    EXPECT_EQ(read->detectedChoices[7], 2);
    EXPECT_EQ(read->suspects.front().choices, (std::vector<int>{3, 4}));
}

TEST(FillRegistration, DoubtfulScansAreRefused) {
    const auto scan = ringlessScan(forms::FormFamily::sekonicTiming);
    const float pageWidthPx = static_cast<float>(scan.grey.cols);
    const float pitchX = scan.form.answerPitch.x;
    cv::Mat grey = scan.grey.clone();
    // The same page in grey: the rings' absence is not a 1-bit scan's.
    cv::Mat softened;
    cv::GaussianBlur(scan.grey, softened, cv::Size(), 3.0);
    // Half the marks of one block rubbed out: too few filled marks to check the block on.
    drawnform::Filling sparse;
    sparse.marked = [](int q, int c) { return c == q % 5 && (q >= 25 || q % 8 == 0); };
    const auto fewMarks = ringlessScan(forms::FormFamily::sekonicTiming, sparse);
    // Rings that survived the threshold are the ring registration's to judge.
    const auto withRings = ringlessScan(forms::FormFamily::sekonicTiming, {}, true);
    const struct {
        const char* what;
        cv::Mat grey;
        PageMapping page;
    } cases[] = {
        {"the page a third of a pitch off", scan.grey,
         scan.page * PageMapping(1, 0, pitchX / 3, 0, 1, 0, 0, 0, 1)},
        {"the page half a row off", scan.grey,
         scan.page * PageMapping(1, 0, 0, 0, 1, scan.form.answerPitch.y / 2, 0, 0, 1)},
        // The timing track fits, but the answers sit about half a pitch off its places.
        {"the answers off the marks' fit", scan.grey, squeezedFromTheRight(scan.page, 0.6f * pitchX / 0.8f)},
        {"a grey scan", softened, scan.page},
        {"a block with too few marks", fewMarks.grey, fewMarks.page},
        {"a 1-bit scan with its rings", withRings.grey, withRings.page},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(onFills(scan, c.grey, c.page)) << c.what;
    }
    // A fraction of a pixel's mapping error is taken up by the blocks' own moves.
    EXPECT_TRUE(
        onFills(scan, scan.grey, scan.page * PageMapping(1, 0, 0.5f / pageWidthPx, 0, 1, 0, 0, 0, 1)));
}

TEST(FillRegistration, MidGreyShareTellsBilevelFromGrey) {
    cv::Mat bilevel(200, 200, CV_8UC1, cv::Scalar(255));
    cv::circle(bilevel, {100, 100}, 40, cv::Scalar(0), cv::FILLED);
    EXPECT_LT(bubblescope::midGreyShare(bilevel), 0.01);
    cv::Mat grey;
    cv::GaussianBlur(bilevel, grey, cv::Size(), 6.0);
    EXPECT_GT(bubblescope::midGreyShare(grey), 0.3);
    const cv::Mat paper(50, 50, CV_8UC1, cv::Scalar(250));
    EXPECT_GT(bubblescope::midGreyShare(paper), 0.5); // no ink at all says nothing of being 1-bit
}

// A phone's small, blurred photo of the page in uneven light: the drawn page (rings and all) blurred
// until its thin rings no longer show, darkened towards its left edge as under a hand's shadow, with
// the sensor's noise.
struct BlurredPhoto {
    RinglessScan scan; // the form and its page mapping; `grey` is the photo
    cv::Mat ringed;    // the same page drawn with its rings, unblurred
};

BlurredPhoto blurredPhoto(forms::FormFamily family) {
    BlurredPhoto out{ringlessScan(family), {}};
    const cv::Mat drawn = drawnform::drawnForm(out.scan.layout);
    const cv::Rect pageRect(kDeskMargin, kDeskMargin, out.scan.grey.cols, out.scan.grey.rows);
    out.ringed = drawn(pageRect).clone();
    cv::Mat photo;
    cv::GaussianBlur(out.ringed, photo, cv::Size(), 5.0);
    cv::Mat light(photo.size(), CV_32F);
    for (int x = 0; x < light.cols; ++x) {
        light.col(x).setTo(0.55 + 0.45 * static_cast<double>(x) / light.cols);
    }
    photo.convertTo(photo, CV_32F);
    photo = photo.mul(light);
    cv::Mat noise(photo.size(), CV_32F);
    cv::RNG(7).fill(noise, cv::RNG::NORMAL, 0, 3);
    photo += noise;
    photo.convertTo(out.scan.grey, CV_8U);
    return out;
}

std::optional<bubblescope::PrintedPlaces> onPhotoFills(const RinglessScan& scan, const cv::Mat& grey,
                                                       const PageMapping& page) {
    const bubblescope::RingImage rings(grey, static_cast<float>(kPxPerMm));
    return bubblescope::registerAnswersOnPhotoFills(grey, rings, scan.form, page, kQuestions);
}

TEST(FillRegistration, BlurredPhotoWhoseRingsAreLostIsReadOnItsFills) {
    const auto photo = blurredPhoto(forms::FormFamily::sekonicTiming);
    const auto& scan = photo.scan;
    const bubblescope::RingImage rings(scan.grey, static_cast<float>(kPxPerMm));
    // Neither the rings nor a 1-bit scan's reading have anything to go on.
    EXPECT_FALSE(bubblescope::registerAnswers(rings, scan.form, scan.page, kQuestions,
                                              bubblescope::BlockReach::farther));
    EXPECT_FALSE(onFills(scan, scan.grey, scan.page));
    const auto places = onPhotoFills(scan, scan.grey, scan.page);
    ASSERT_TRUE(places.has_value());
    EXPECT_FALSE(places->onFills); // its grey marks are read as a photo's, not as a 1-bit scan's
    double worst = 0;
    for (std::size_t q = 0; q < kQuestions; ++q) {
        for (std::size_t c = 0; c < 5; ++c) {
            worst = std::max(worst, cv::norm(places->questions[q][c] -
                                             mapPoint(scan.page, scan.form.questions[q].centres[c])));
        }
    }
    EXPECT_LT(worst, 0.1 * places->ringDiameter);
    const auto read = bubblescope::readPrintedAnswers(scan.grey, {}, scan.form, *places, kQuestions, 5, {});
    ASSERT_TRUE(read.has_value());
    for (int q = 0; q < kQuestions; ++q) {
        EXPECT_EQ(read->detectedChoices[static_cast<std::size_t>(q)], q % 5) << q;
    }
}

TEST(FillRegistration, PhotoFillsAreRefusedWhereThePageIsNotVouchedFor) {
    const auto photo = blurredPhoto(forms::FormFamily::sekonicTiming);
    const auto& scan = photo.scan;
    const float pitchX = scan.form.answerPitch.x, pitchY = scan.form.answerPitch.y;
    // Four corner squares fit any page: without a timing track nothing vouches for a bend between them.
    const auto fiducial = blurredPhoto(forms::FormFamily::kttFiducial);
    const struct {
        const char* what;
        const RinglessScan& scan;
        cv::Mat grey;
        PageMapping page;
    } cases[] = {
        {"the page a third of a pitch off", scan, scan.grey,
         scan.page * PageMapping(1, 0, pitchX / 3, 0, 1, 0, 0, 0, 1)},
        {"the page half a row off", scan, scan.grey,
         scan.page * PageMapping(1, 0, 0, 0, 1, pitchY / 2, 0, 0, 1)},
        {"the page a whole row off", scan, scan.grey,
         scan.page * PageMapping(1, 0, 0, 0, 1, pitchY, 0, 0, 1)},
        {"the answers off the timing track's fit", scan, scan.grey,
         squeezedFromTheRight(scan.page, 0.6f * pitchX / 0.8f)},
        {"a form without a timing track", fiducial.scan, fiducial.scan.grey, fiducial.scan.page},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(onPhotoFills(c.scan, c.grey, c.page)) << c.what;
    }
}

TEST(FillRegistration, EachBlockOfAPhotoIsLaidOnItsRingsWhereTheyShowAndOnItsFillsWhereNot) {
    // A smear or a small photo loses the rings of some blocks and not of others: each block is laid
    // on what it shows. The page drawn sharp (every block's rings show), and sharp only as far as its
    // first block with the rest smeared (the first block on its rings, the others on their fills). A
    // form without a timing track is vouched for by its corner squares and the block on its rings.
    for (const auto family : {forms::FormFamily::sekonicTiming, forms::FormFamily::kttFiducial}) {
        const auto photo = blurredPhoto(family);
        const auto& scan = photo.scan;
        const auto& firstBlock = scan.form.blocks.front();
        float firstBlockRight = 0;
        for (int r = 0; r < firstBlock.rows; ++r) {
            for (const auto& c :
                 scan.form.questions[static_cast<std::size_t>(firstBlock.firstQuestion + r)].centres) {
                firstBlockRight = std::max(firstBlockRight, mapPoint(scan.page, c).x);
            }
        }
        const float pitchPx = mapPoint(scan.page, scan.form.answerPitch).x - mapPoint(scan.page, {0, 0}).x;
        cv::Mat partly = scan.grey.clone();
        const int sharpTo = static_cast<int>(firstBlockRight + pitchPx);
        photo.ringed.colRange(0, sharpTo).copyTo(partly.colRange(0, sharpTo));
        for (const auto& [what, grey] : {std::pair{"every block sharp", photo.ringed},
                                         std::pair{"the first block sharp, the rest smeared", partly}}) {
            const std::string name = forms::familyName(family) + std::string(": ") + what;
            const auto places = onPhotoFills(scan, grey, scan.page);
            ASSERT_TRUE(places.has_value()) << name;
            double worst = 0;
            for (std::size_t q = 0; q < kQuestions; ++q) {
                for (std::size_t c = 0; c < 5; ++c) {
                    worst = std::max(worst, cv::norm(places->questions[q][c] -
                                                     mapPoint(scan.page, scan.form.questions[q].centres[c])));
                }
            }
            EXPECT_LT(worst, 0.1 * places->ringDiameter) << name;
            const auto read = bubblescope::readPrintedAnswers(grey, {}, scan.form, *places, kQuestions, 5, {});
            ASSERT_TRUE(read.has_value()) << name;
            for (int q = 0; q < kQuestions; ++q) {
                EXPECT_EQ(read->detectedChoices[static_cast<std::size_t>(q)], q % 5) << name << " " << q;
            }
        }
    }
}

TEST(FillRegistration, APhotoSmearedByAMovingHandIsReadOnItsRestoredFills) {
    // A 2-megapixel photo (about 3.5 px a mm) of a page filled in pencil whose drop-out rings hardly
    // show in grey, smeared diagonally over about a bubble's width (a hand moving as the photo is taken) on top of
    // the lens blur, with the sensor's noise: every filled bubble a pale streak, no clearly filled
    // mark anywhere. Restored under the smear's line, the fills are clear again and say where the
    // blocks lie; the marks are then read at those places.
    const auto scan = ringlessScan(forms::FormFamily::sekonicTiming);
    constexpr double kScale = 3.5 / kPxPerMm;
    const PageMapping page = PageMapping(kScale, 0, 0, 0, kScale, 0, 0, 0, 1) * scan.page;
    const float diameter =
        scan.form.answerDiameter * static_cast<float>(scan.layout.pageWidthMm * kPxPerMm * kScale);
    cv::Mat smeared;
    cv::resize(scan.grey, smeared, cv::Size(), kScale, kScale, cv::INTER_AREA);
    constexpr double kPencil = 0.55; // a pencil's fill at about half the paper's grey
    smeared.convertTo(smeared, -1, kPencil, (1 - kPencil) * 255);
    cv::GaussianBlur(smeared, smeared, cv::Size(), 0.8);
    cv::filter2D(smeared, smeared, -1, bubblescope::identity::motionKernel(0.6, 1.0 * diameter), {-1, -1}, 0,
                 cv::BORDER_REPLICATE);
    cv::Mat noise(smeared.size(), CV_8SC1);
    cv::RNG(3).fill(noise, cv::RNG::NORMAL, 0, 3);
    cv::add(smeared, noise, smeared, cv::noArray(), CV_8U);
    const bubblescope::RingImage rings(smeared, static_cast<float>(kPxPerMm * kScale));
    const auto places = bubblescope::registerAnswersOnPhotoFills(smeared, rings, scan.form, page, kQuestions);
    ASSERT_TRUE(places.has_value());
    double worst = 0;
    for (std::size_t q = 0; q < kQuestions; ++q) {
        for (std::size_t c = 0; c < 5; ++c) {
            worst = std::max(worst, cv::norm(places->questions[q][c] -
                                             mapPoint(page, scan.form.questions[q].centres[c])));
        }
    }
    EXPECT_LT(worst, 0.1 * places->ringDiameter);
    const auto read = bubblescope::readPrintedAnswers(smeared, {}, scan.form, *places, kQuestions, 5, {});
    ASSERT_TRUE(read.has_value());
    for (int q = 0; q < kQuestions; ++q) {
        EXPECT_EQ(read->detectedChoices[static_cast<std::size_t>(q)], q % 5) << q;
    }
}

TEST(FillRegistration, PhotoFillsOfAnotherLayoutAreNotTakenForAGuessedForm) {
    // A blurred photo of a form printed in two sections of 40 questions (two long blocks), its rings
    // lost, marked as a student marks: most questions once, at no pattern. Our plain form for the same
    // exam (its 80 questions in blocks of 27) shares the family's timing track, so the page's marks
    // agree; its blocks lie elsewhere, and here and there one of its places falls on a fill of the
    // other layout, a handful per block. Those few must not place it: every answer read so is wrong.
    constexpr int kExam = 80;
    forms::FormDefinition definition;
    definition.templateId = "sections-" + std::to_string(kExam);
    definition.family = forms::FormFamily::kttTiming;
    definition.questionCount = kExam;
    definition.choiceCount = 4;
    definition.sections = {{"Sayısal", 40}, {"Sözel", 40}};
    const auto layout = *forms::computeFormLayout(definition).layout;
    std::vector<int> marks(kExam);
    cv::RNG rng(11);
    for (auto& m : marks) {
        m = rng.uniform(0, 10) == 0 ? -1 : rng.uniform(0, 4);
    }
    drawnform::Filling filling;
    filling.marked = [&](int q, int c) { return q < kExam && marks[static_cast<std::size_t>(q)] == c; };
    const cv::Mat drawn = drawnform::drawnForm(layout, filling);
    const int w = static_cast<int>(std::lround(layout.pageWidthMm * kPxPerMm));
    const int h = static_cast<int>(std::lround(layout.pageHeightMm * kPxPerMm));
    cv::Mat photo;
    cv::GaussianBlur(drawn(cv::Rect(kDeskMargin, kDeskMargin, w, h)), photo, cv::Size(), 5.0);
    const PageMapping page(w, 0, 0, 0, h, 0, 0, 0, 1);
    const bubblescope::RingImage rings(photo, static_cast<float>(kPxPerMm));
    // The sheet's own form is read on its fills.
    const auto own = bubblescope::identity::printedFormFromQr(layout.qrText);
    ASSERT_TRUE(own.has_value());
    EXPECT_TRUE(bubblescope::registerAnswersOnPhotoFills(photo, rings, *own, page, kExam));
    for (const auto& plain : bubblescope::identity::plainFormsFor(kExam, 4)) {
        if (plain.blocks.size() == own->blocks.size()) {
            continue; // a plain form of two blocks prints them where this sheet does
        }
        EXPECT_FALSE(bubblescope::registerAnswersOnPhotoFills(photo, rings, plain, page, kExam))
            << plain.blocks.size() << " blocks";
    }
}

TEST(FillRegistration, BlurredPhotoWithoutItsCodeIsTakenForOurPlainFormOnTheLastTry) {
    // The code smeared past reading: of our forms printed for this exam, the one whose timing track and
    // fills agree is taken, but only on the last try (placing farther off); near, nothing registers.
    const auto photo = blurredPhoto(forms::FormFamily::sekonicTiming);
    bubblescope::UprightViews views(photo.scan.grey);
    EXPECT_FALSE(bubblescope::plainFormThatRegisters(views, kQuestions, 5));
    const auto found =
        bubblescope::plainFormThatRegisters(views, kQuestions, 5, bubblescope::BlockReach::farther);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->second, bubblescope::identity::Turn::none);
    ASSERT_EQ(found->first.questions.size(), photo.scan.form.questions.size());
    for (std::size_t q = 0; q < found->first.questions.size(); ++q) {
        ASSERT_EQ(found->first.questions[q].centres, photo.scan.form.questions[q].centres) << q;
    }
    // Turned half round, it is found so too.
    cv::Mat turned;
    cv::rotate(photo.scan.grey, turned, cv::ROTATE_180);
    bubblescope::UprightViews turnedViews(turned);
    const auto upsideDown =
        bubblescope::plainFormThatRegisters(turnedViews, kQuestions, 5, bubblescope::BlockReach::farther);
    ASSERT_TRUE(upsideDown.has_value());
    EXPECT_EQ(upsideDown->second, bubblescope::identity::Turn::half);
}

TEST(FillRegistration, TheProgramReadsABlurredPhotoWhoseRingsAreLostOnItsLastTry) {
    // The whole photo on its desk, its code blurred past reading along with the rings: neither the
    // first reading nor the page placed elsewhere registers, and the last try reads it on its fills.
    forms::FormDefinition definition;
    definition.templateId = "program-" + std::to_string(kQuestions);
    definition.family = forms::FormFamily::sekonicTiming;
    definition.questionCount = kQuestions;
    definition.choiceCount = 5;
    const auto layout = *forms::computeFormLayout(definition).layout;
    cv::Mat photo;
    cv::GaussianBlur(drawnform::drawnForm(layout), photo, cv::Size(), 5.0);
    cv::Mat noise(photo.size(), CV_8SC1);
    cv::RNG(3).fill(noise, cv::RNG::NORMAL, 0, 3);
    cv::add(photo, noise, photo, cv::noArray(), CV_8U);
    const auto dir =
        std::filesystem::temp_directory_path() / ("bubblescope_lost_rings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = (dir / "blurred.png").string();
    ASSERT_TRUE(imageio::writePng(input, photo));
    const ProgramRun run = runBubblescope({"--input", input, "--out-dir", (dir / "out").string(),
                                           "--questions", std::to_string(kQuestions), "--choices", "5"});
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    const auto& result = run.last;
    ASSERT_EQ(result.value("status", ""), "ok") << run.stdoutText;
    ASSERT_EQ(result["detectedChoices"].size(), static_cast<std::size_t>(kQuestions));
    int right = 0;
    for (int q = 0; q < kQuestions; ++q) {
        const auto& got = result["detectedChoices"][static_cast<std::size_t>(q)];
        right += got.is_number() && got.get<int>() == q % 5;
    }
    EXPECT_EQ(right, kQuestions);
    EXPECT_LE(result["suspects"].size(), 5u);
}

} // namespace
