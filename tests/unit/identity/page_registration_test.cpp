// Our forms registered without the layout-free search: the page on its printed marks (corner
// squares, timing track), then each answer block on its printed rings, checked honestly.
#include "bubblescope/forms/block_registration.h"
#include "bubblescope/forms/form_placement.h"
#include "bubblescope/forms/printed_answers.h"
#include "bubblescope/forms/registration_marks.h"
#include "drawn_form.h"
#include "forms/form_layout.h"
#include "identity/printed_layout.h"
#include "identity/qr_deblur.h"

#include <functional>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

using bubblescope::mapPoint;
using bubblescope::PageMapping;
using drawnform::kDeskMargin;
using drawnform::kPxPerMm;

forms::FormLayout layoutOf(forms::FormFamily family, int questions) {
    forms::FormDefinition definition;
    definition.templateId = "kayit-" + std::to_string(questions);
    definition.family = family;
    definition.questionCount = questions;
    definition.choiceCount = 5;
    return *forms::computeFormLayout(definition).layout;
}

// Page fractions to pixels of the drawn sheet (the page on its desk).
PageMapping drawnPage(const forms::FormLayout& layout) {
    const double w = layout.pageWidthMm * kPxPerMm, h = layout.pageHeightMm * kPxPerMm;
    return {w, 0, kDeskMargin, 0, h, kDeskMargin, 0, 0, 1};
}

// The sheet seen from a little to one side: a true homography, so that every printed place is known.
struct Photographed {
    cv::Mat image;
    PageMapping page; // page fractions to pixels of `image`
};

Photographed photographed(const cv::Mat& sheet, const PageMapping& drawn) {
    const auto w = static_cast<float>(sheet.cols), h = static_cast<float>(sheet.rows);
    const cv::Point2f from[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cv::Point2f to[] = {
        {0.04f * w, 0.02f * h}, {0.97f * w, 0.05f * h}, {0.93f * w, 0.98f * h}, {0.02f * w, 0.95f * h}};
    const cv::Matx33d warp = cv::getPerspectiveTransform(from, to);
    Photographed out;
    cv::warpPerspective(sheet, out.image, warp, sheet.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(70));
    out.page = warp * drawn;
    return out;
}

// The mapping off by `by` page fractions and stretched down the page by `stretch`: what the identity
// grids' registration at the top of a bent photo leaves for the answers below.
PageMapping offBy(const PageMapping& page, cv::Point2f by, float stretch) {
    return page * PageMapping(1, 0, by.x, 0, 1 + stretch, by.y, 0, 0, 1);
}

double worstError(const PageMapping& got, const PageMapping& truth,
                  const bubblescope::identity::PrintedForm& form) {
    double worst = 0;
    for (const auto& q : form.questions) {
        for (const auto& c : q.centres) {
            worst = std::max(worst, cv::norm(mapPoint(got, c) - mapPoint(truth, c)));
        }
    }
    return worst;
}

TEST(PageRegistration, EachFamilysMarksFixThePageFromARoughStart) {
    for (const auto family :
         {forms::FormFamily::kttFiducial, forms::FormFamily::kttTiming, forms::FormFamily::sekonicTiming}) {
        const auto layout = layoutOf(family, 100);
        const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
        const auto photo = photographed(drawnform::drawnForm(layout), drawnPage(layout));
        // The QR code's corners as the decoder gives them, and a rough mapping 1.5 mm off and 1 %
        // stretched.
        std::array<cv::Point2f, 4> qr{};
        const cv::Rect2f q = form.qr;
        const cv::Point2f printedQr[] = {q.tl(), {q.br().x, q.y}, q.br(), {q.x, q.br().y}};
        for (std::size_t i = 0; i < 4; ++i) {
            qr[i] = mapPoint(photo.page, printedQr[i]);
        }
        const PageMapping rough = offBy(photo.page, {1.5f / 210, 1.5f / 297}, 0.01f);
        // The sekonic track runs down the right edge, below the QR code: alone they do not fix the far
        // side. (The KTT track runs down the left edge, the QR code sits top right.)
        const bool oneEdge = family == forms::FormFamily::sekonicTiming;
        EXPECT_EQ(bubblescope::pageFromMarks(photo.image, form, rough, qr, {}).has_value(), !oneEdge)
            << forms::familyName(family);
        // The identity grids' corners, measured where they are printed, hold the rest.
        bubblescope::PointPairs anchors;
        for (const auto& g : form.grids) {
            for (const cv::Point2f p : {g.box.tl(), cv::Point2f(g.box.br().x, g.box.y), g.box.br(),
                                        cv::Point2f(g.box.x, g.box.br().y)}) {
                anchors.add(p, mapPoint(photo.page, p));
            }
        }
        const auto page = bubblescope::pageFromMarks(photo.image, form, rough, qr,
                                                     oneEdge ? anchors : bubblescope::PointPairs{});
        ASSERT_TRUE(page.has_value()) << forms::familyName(family);
        const float rowPitch = form.answerPitch.y * 297 * static_cast<float>(kPxPerMm);
        EXPECT_LT(worstError(*page, photo.page, form), 0.15 * rowPitch) << forms::familyName(family);
        EXPECT_GT(worstError(rough, photo.page, form), 0.3 * rowPitch) << forms::familyName(family);
    }
}

TEST(PageRegistration, BlocksAreLaidOnTheirRingsOrRefused) {
    const auto layout = layoutOf(forms::FormFamily::kttFiducial, 100);
    const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
    const cv::Mat sheet = drawnform::drawnForm(layout);
    const PageMapping truth = drawnPage(layout);
    const float pixelsPerMm = static_cast<float>(kPxPerMm);
    const cv::Point2f pitch(form.answerPitch.x * 210 * pixelsPerMm, form.answerPitch.y * 297 * pixelsPerMm);
    const bubblescope::RingImage rings(sheet, pixelsPerMm);
    const struct {
        const char* what;
        PageMapping start;
    } starts[] = {
        {"the page exactly", truth},
        {"a third of a pitch off",
         offBy(truth, {0.33f * form.answerPitch.x, -0.33f * form.answerPitch.y}, 0)},
        // 0.5 % stretch moves the last rows by about a third of a row pitch.
        {"stretched down the page", offBy(truth, {0, 0}, 0.005f)},
    };
    for (const auto& s : starts) {
        const auto places = bubblescope::registerAnswers(rings, form, s.start, 100);
        ASSERT_TRUE(places.has_value()) << s.what;
        double worst = 0;
        for (std::size_t q = 0; q < 100; ++q) {
            for (std::size_t c = 0; c < 5; ++c) {
                worst = std::max(
                    worst, cv::norm(places->questions[q][c] - mapPoint(truth, form.questions[q].centres[c])));
            }
        }
        EXPECT_LT(worst, 0.06 * pitch.y) << s.what;
    }
    // No rings at all (blank paper): nothing to register on.
    const cv::Mat blank(sheet.size(), CV_8UC1, cv::Scalar(240));
    EXPECT_FALSE(bubblescope::registerAnswers(bubblescope::RingImage(blank, pixelsPerMm), form, truth, 100));
    // Started a whole row or choice off, the rings lie on the neighbouring ones: the block's ends show
    // it, and nothing is read a row off.
    for (const cv::Point2f off : {cv::Point2f(0, form.answerPitch.y), cv::Point2f(0, -form.answerPitch.y),
                                  cv::Point2f(form.answerPitch.x, 0), cv::Point2f(-form.answerPitch.x, 0)}) {
        EXPECT_FALSE(bubblescope::registerAnswers(rings, form, offBy(truth, off, 0), 100)) << off;
    }
    // ... each block on its own too, a block between two others included (its neighbour's question
    // numbers lie beside it).
    for (const auto& block : form.blocks) {
        const auto printed = bubblescope::identity::blockCentres(form, block);
        EXPECT_TRUE(bubblescope::placeBlock(rings, printed, form.answerDiameter / 2, form.answerPitch, truth))
            << block.firstQuestion;
        for (const float dc : {-1.0f, 1.0f}) {
            EXPECT_FALSE(bubblescope::placeBlock(rings, printed, form.answerDiameter / 2, form.answerPitch,
                                                 offBy(truth, {dc * form.answerPitch.x, 0}, 0)))
                << block.firstQuestion << " " << dc;
        }
    }
    // Half a row off, the pattern lies as well either way: read at the printed rows or not at all.
    if (const auto half =
            bubblescope::registerAnswers(rings, form, offBy(truth, {0, 0.5f * form.answerPitch.y}, 0), 100)) {
        EXPECT_LT(cv::norm(half->questions[40][2] - mapPoint(truth, form.questions[40].centres[2])),
                  0.1 * pitch.y);
    }
}

TEST(PageRegistration, SmearedBlocksAreLaidOnTheirRingsAndNotAChoiceOrARowOff) {
    // A phone's diagonal smear (about 2 mm) on top of its lens blur: the paper beside a bare ring takes
    // in the smear of the fills next to it, so the columns between the often marked second and fourth
    // choices show their rings at little more than half the block's contrast. They are still printed
    // rings, and the block is laid on them; a whole choice or row off it is still refused.
    const auto layout = layoutOf(forms::FormFamily::sekonicTiming, 40);
    const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
    drawnform::Filling filling;
    filling.marked = [](int q, int c) {
        static constexpr int kChoice[] = {1, 3, 0, 1, 3, 4, 1, 3, 2, 3, 1, 0};
        return c == kChoice[q % 12];
    };
    cv::Mat photo;
    cv::GaussianBlur(drawnform::drawnForm(layout, filling), photo, cv::Size(), 1.5);
    cv::filter2D(photo, photo, -1, bubblescope::identity::motionKernel(CV_PI / 4, 15.5), {-1, -1}, 0,
                 cv::BORDER_REPLICATE);
    cv::Mat noise(photo.size(), CV_8SC1);
    cv::RNG(5).fill(noise, cv::RNG::NORMAL, 0, 4);
    cv::add(photo, noise, photo, cv::noArray(), CV_8U);
    const PageMapping truth = drawnPage(layout);
    const bubblescope::RingImage rings(photo, static_cast<float>(kPxPerMm));
    const float rowPitch = form.answerPitch.y * 297 * static_cast<float>(kPxPerMm);
    for (const auto& block : form.blocks) {
        const auto printed = bubblescope::identity::blockCentres(form, block);
        const auto placed =
            bubblescope::placeBlock(rings, printed, form.answerDiameter / 2, form.answerPitch, truth);
        ASSERT_TRUE(placed.has_value()) << block.firstQuestion;
        for (std::size_t r = 0; r < printed.size(); ++r) {
            for (std::size_t c = 0; c < printed[r].size(); ++c) {
                // The smeared fills pull the rings' pattern a little: well inside the bubble still.
                EXPECT_LT(cv::norm((*placed)[r][c] - mapPoint(truth, printed[r][c])), 0.2 * rowPitch)
                    << block.firstQuestion << " row " << r << " choice " << c;
            }
        }
        for (const cv::Point2f off : {cv::Point2f(form.answerPitch.x, 0), cv::Point2f(-form.answerPitch.x, 0),
                                      cv::Point2f(0, form.answerPitch.y), cv::Point2f(0, -form.answerPitch.y)}) {
            EXPECT_FALSE(bubblescope::placeBlock(rings, printed, form.answerDiameter / 2, form.answerPitch,
                                                 offBy(truth, off, 0)))
                << block.firstQuestion << " " << off;
        }
    }
}

TEST(PageRegistration, ABlockWithAFaintLastRowIsNotLaidARowUp) {
    // Each block's last row printed faint (as beside a frame a smear spreads, or on a 1-bit scan's
    // thresholded rings): its rings show at under half the block's contrast. Laid a row up, that row is
    // all that lies past the block's end, too faint for the edge check; the row laid on the bare paper
    // above the block shows it is off.
    const auto layout = layoutOf(forms::FormFamily::kttFiducial, 100);
    const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
    cv::Mat sheet = drawnform::drawnForm(layout);
    constexpr double kPaper = 240; // the drawn page's grey
    const PageMapping truth = drawnPage(layout);
    const float radius = form.answerDiameter / 2 * 210 * static_cast<float>(kPxPerMm);
    for (const auto& block : form.blocks) {
        const auto& last = form.questions[static_cast<std::size_t>(block.firstQuestion + block.rows - 1)];
        const cv::Point2f left = mapPoint(truth, last.centres.front());
        const cv::Point2f right = mapPoint(truth, last.centres.back());
        const cv::Rect row(cv::Point(cvRound(left.x - 1.5f * radius), cvRound(left.y - 1.5f * radius)),
                           cv::Point(cvRound(right.x + 1.5f * radius), cvRound(left.y + 1.5f * radius)));
        cv::Mat faint = sheet(row);
        faint.convertTo(faint, -1, 0.45, (1 - 0.45) * kPaper);
    }
    const bubblescope::RingImage rings(sheet, static_cast<float>(kPxPerMm));
    for (const auto& block : form.blocks) {
        const auto printed = bubblescope::identity::blockCentres(form, block);
        EXPECT_TRUE(bubblescope::placeBlock(rings, printed, form.answerDiameter / 2, form.answerPitch, truth))
            << block.firstQuestion;
        EXPECT_FALSE(bubblescope::placeBlock(rings, printed, form.answerDiameter / 2, form.answerPitch,
                                             offBy(truth, {0, -form.answerPitch.y}, 0)))
            << block.firstQuestion;
    }
}

TEST(PageRegistration, TheBookletRowIsLaidOnItsRingsAndNotAChoiceOff) {
    // The booklet is one row of five: started a whole choice off, four of its bubbles still lie on
    // rings, and only its end bubble on the bare paper past the row says it is off.
    for (const auto family :
         {forms::FormFamily::kttFiducial, forms::FormFamily::kttTiming, forms::FormFamily::sekonicTiming}) {
        const auto layout = layoutOf(family, 40);
        const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
        const bubblescope::RingImage rings(drawnform::drawnForm(layout), static_cast<float>(kPxPerMm));
        const PageMapping truth = drawnPage(layout);
        const auto booklet = std::find_if(form.grids.begin(), form.grids.end(), [](const auto& g) {
            return g.kind == bubblescope::identity::IdentityKind::booklet;
        });
        ASSERT_NE(booklet, form.grids.end()) << forms::familyName(family);
        ASSERT_EQ(booklet->rows, 1);
        const auto placed = bubblescope::placeGrid(rings, *booklet, truth);
        ASSERT_TRUE(placed.has_value()) << forms::familyName(family);
        for (std::size_t c = 0; c < placed->size(); ++c) {
            EXPECT_LT(cv::norm((*placed)[c] - mapPoint(truth, booklet->centres[c])), 1.0)
                << forms::familyName(family) << " choice " << c;
        }
        const float pitch = booklet->centres[1].x - booklet->centres[0].x;
        for (const float dc : {-1.0f, 1.0f}) {
            EXPECT_FALSE(bubblescope::placeGrid(rings, *booklet, offBy(truth, {dc * pitch, 0}, 0)))
                << forms::familyName(family) << " " << dc;
        }
    }
}

TEST(PageRegistration, BlockWithMostRingsGoneIsRefused) {
    // A form drawn with most rings rubbed out (a sheet that is not this form at its printed places).
    const auto layout = layoutOf(forms::FormFamily::kttFiducial, 30);
    drawnform::Filling filling;
    filling.ringless = [](int q) { return q % 3 != 0; };
    filling.marked = [](int, int) { return false; };
    const cv::Mat sheet = drawnform::drawnForm(layout, filling);
    const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
    EXPECT_FALSE(bubblescope::registerAnswers(bubblescope::RingImage(sheet, static_cast<float>(kPxPerMm)),
                                              form, drawnPage(layout), 30));
}

TEST(PageRegistration, ABlocksLengthIsReadOffItsRings) {
    // Blocks of 23 and 17 rows, looked for as columns of the longest block (30 rows) where a form of
    // two blocks prints them. Rows marked twice score far above the rest, a blank last row lowest of
    // all, most so under a phone's blur (here a 0.4 mm lens blur and a 2.7 mm smear) and noise.
    forms::FormDefinition definition;
    definition.templateId = "uzunluk";
    definition.family = forms::FormFamily::kttTiming;
    definition.choiceCount = 4;
    definition.questionCount = 40;
    definition.sections = {{"", 23}, {"", 17}};
    const auto layout = *forms::computeFormLayout(definition).layout;
    definition.questionCount = 60;
    definition.sections.clear();
    const auto probe = *bubblescope::identity::printedFormFromQr(forms::qrTextFor(definition));
    drawnform::Filling filling;
    filling.marked = [](int q, int c) {
        return q != 22 && q != 39 && (c == q % 4 || (q % 5 == 1 && c == (q + 2) % 4));
    };
    const cv::Mat sharp = drawnform::drawnForm(layout, filling);
    cv::Mat photo;
    cv::GaussianBlur(sharp, photo, cv::Size(), 3.0);
    cv::filter2D(photo, photo, -1, bubblescope::identity::motionKernel(1.8, 22.0), {-1, -1}, 0,
                 cv::BORDER_REPLICATE);
    cv::Mat noise(photo.size(), CV_8SC1);
    cv::RNG(11).fill(noise, cv::RNG::NORMAL, 0, 6);
    cv::add(photo, noise, photo, cv::noArray(), CV_8U);
    const PageMapping truth = drawnPage(layout);
    const std::vector<int> want = {23, 17};
    for (const auto& [sheet, what] : {std::pair{sharp, "sharp"}, std::pair{photo, "photographed"}}) {
        const bubblescope::RingImage rings(sheet, static_cast<float>(kPxPerMm));
        ASSERT_EQ(probe.blocks.size(), want.size());
        for (std::size_t b = 0; b < probe.blocks.size(); ++b) {
            std::vector<std::vector<cv::Point2f>> column;
            for (int r = 0; r < probe.blocks[b].rows; ++r) {
                column.push_back(
                    probe.questions[static_cast<std::size_t>(probe.blocks[b].firstQuestion + r)].centres);
            }
            EXPECT_EQ(
                bubblescope::ringRowsSeen(rings, column, probe.answerDiameter / 2, probe.answerPitch, truth),
                want[b])
                << what << " block " << b;
        }
    }
    // Bare paper where the columns are looked for: no length at all.
    const cv::Mat blank(sharp.size(), CV_8UC1, cv::Scalar(240));
    std::vector<std::vector<cv::Point2f>> column;
    for (int r = 0; r < probe.blocks[0].rows; ++r) {
        column.push_back(probe.questions[static_cast<std::size_t>(r)].centres);
    }
    EXPECT_FALSE(bubblescope::ringRowsSeen(bubblescope::RingImage(blank, static_cast<float>(kPxPerMm)),
                                           column, probe.answerDiameter / 2, probe.answerPitch, truth));
}

} // namespace

namespace {

// A smooth bend of the drawn sheet: where each of its points is seen.
using Bend = std::function<cv::Point2f(cv::Point2f)>;

// The drawn sheet bowed as a page lifted from a pile lies: its middle pushed aside by up to `bow`
// pixels (most halfway down the page) and its lower half drawn down by up to `sag`, while its edges
// and corners, where the marks are printed, stay where the flat page has them.
Bend bow(cv::Size size, float bow, float sag) {
    return [=](cv::Point2f p) {
        const float u = p.x / static_cast<float>(size.width), v = p.y / static_cast<float>(size.height);
        const float across =
            std::sin(static_cast<float>(CV_PI) * v) * std::sin(static_cast<float>(CV_PI) * u);
        return cv::Point2f(p.x + bow * across, p.y + sag * across * v);
    };
}

// The sheet seen through `bend`: each output pixel's source found by a few fixed-point steps of the
// bend (it moves smoothly and by far less than the page, so this converges to well under a pixel).
cv::Mat bent(const cv::Mat& sheet, const Bend& bend) {
    cv::Mat mapX(sheet.size(), CV_32F), mapY(sheet.size(), CV_32F);
    for (int y = 0; y < sheet.rows; ++y) {
        for (int x = 0; x < sheet.cols; ++x) {
            const cv::Point2f target(static_cast<float>(x), static_cast<float>(y));
            cv::Point2f source = target;
            for (int k = 0; k < 6; ++k) {
                source += target - bend(source);
            }
            mapX.at<float>(y, x) = source.x;
            mapY.at<float>(y, x) = source.y;
        }
    }
    cv::Mat out;
    cv::remap(sheet, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return out;
}

// How far the registered answers lie at worst from their printed places seen through `bend`.
double worstOffBent(const bubblescope::PrintedPlaces& places, const bubblescope::identity::PrintedForm& form,
                    const PageMapping& flat, const Bend& bend, int questions) {
    double worst = 0;
    for (std::size_t q = 0; q < static_cast<std::size_t>(questions); ++q) {
        for (std::size_t c = 0; c < form.questions[q].centres.size(); ++c) {
            const cv::Point2f truth = bend(mapPoint(flat, form.questions[q].centres[c]));
            worst = std::max(worst, cv::norm(places.questions[q][c] - truth));
        }
    }
    return worst;
}

} // namespace

TEST(PageRegistration, BlocksOfABentPageAreFoundFartherOffTheMarksMapping) {
    // A bow of 0.7 choice pitch across and a sag of half a row down lays the middle blocks beyond the
    // near search's reach of the flat page's mapping (which the marks at the page's edges give):
    // looked for farther off, every block lies on its bent rings; near, none of it is read.
    const auto layout = layoutOf(forms::FormFamily::kttTiming, 100);
    const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
    const cv::Mat sheet = drawnform::drawnForm(layout);
    const PageMapping flat = drawnPage(layout);
    const cv::Point2f pitch(form.answerPitch.x * 210 * static_cast<float>(kPxPerMm),
                            form.answerPitch.y * 297 * static_cast<float>(kPxPerMm));
    const Bend bend = bow(sheet.size(), 0.7f * pitch.x, 0.5f * pitch.y);
    const bubblescope::RingImage rings(bent(sheet, bend), static_cast<float>(kPxPerMm));
    EXPECT_FALSE(bubblescope::registerAnswers(rings, form, flat, 100));
    const auto places =
        bubblescope::registerAnswers(rings, form, flat, 100, bubblescope::BlockReach::farther);
    ASSERT_TRUE(places.has_value());
    EXPECT_LT(worstOffBent(*places, form, flat, bend, 100), 0.15 * pitch.y);
}

TEST(PageRegistration, AColumnCurledAtItsFootIsFollowedBandByBand) {
    // The page's lower part curled aside, most at its foot (a choice's pitch and a third): the one long
    // answer column lies on the mapping at its top and drifts off it row by row further down, more
    // than its parts may move from the column's move as a whole. Followed band by band from where it
    // lies best, it is laid on its rings all the way down.
    const auto layout = layoutOf(forms::FormFamily::kttTiming, 30);
    const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
    ASSERT_EQ(form.blocks.size(), 1u);
    const cv::Mat sheet = drawnform::drawnForm(layout);
    const PageMapping flat = drawnPage(layout);
    const cv::Point2f pitch(form.answerPitch.x * 210 * static_cast<float>(kPxPerMm),
                            form.answerPitch.y * 297 * static_cast<float>(kPxPerMm));
    const cv::Point2f top = mapPoint(flat, form.questions.front().centres.front());
    const float foot = static_cast<float>(sheet.rows);
    const float curl = 1.3f * pitch.x;
    const Bend bend = [&](cv::Point2f p) {
        const float t = std::max(0.0f, (p.y - top.y) / (foot - top.y));
        return cv::Point2f(p.x + curl * t * t, p.y);
    };
    const bubblescope::RingImage rings(bent(sheet, bend), static_cast<float>(kPxPerMm));
    EXPECT_FALSE(bubblescope::registerAnswers(rings, form, flat, 30));
    const auto places = bubblescope::registerAnswers(rings, form, flat, 30, bubblescope::BlockReach::farther);
    ASSERT_TRUE(places.has_value());
    EXPECT_LT(worstOffBent(*places, form, flat, bend, 30), 0.15 * pitch.y);
}

TEST(PageRegistration, ABlockLookedForFartherOffIsTakenOnlyOnItsOwnRings) {
    // Looked for farther off, a block is still laid on its own printed rings or refused: started
    // within a pitch of them it is found there, never a row or a choice beside them; on bare paper,
    // or on a sheet whose rings are mostly gone, it is not found at all.
    const auto layout = layoutOf(forms::FormFamily::kttFiducial, 100);
    const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
    const cv::Mat sheet = drawnform::drawnForm(layout);
    const PageMapping truth = drawnPage(layout);
    const bubblescope::RingImage rings(sheet, static_cast<float>(kPxPerMm));
    const float rowPitch = form.answerPitch.y * 297 * static_cast<float>(kPxPerMm);
    const cv::Point2f p = form.answerPitch;
    for (const auto& block : form.blocks) {
        const auto printed = bubblescope::identity::blockCentres(form, block);
        for (const cv::Point2f off : {cv::Point2f(0.7f * p.x, 0), cv::Point2f(-0.7f * p.x, 0.3f * p.y),
                                      cv::Point2f(0, -0.7f * p.y), cv::Point2f(0.5f * p.x, 0.6f * p.y),
                                      cv::Point2f(p.x, 0), cv::Point2f(0, p.y), cv::Point2f(0, -p.y)}) {
            const auto placed = bubblescope::placeBlockFarther(rings, printed, form.answerDiameter / 2, p,
                                                               offBy(truth, off, 0));
            const bool withinAPitch = std::abs(off.x) < p.x && std::abs(off.y) < p.y;
            if (withinAPitch) {
                ASSERT_TRUE(placed.has_value()) << block.firstQuestion << " " << off;
            }
            if (!placed) {
                continue;
            }
            for (std::size_t r = 0; r < printed.size(); ++r) {
                for (std::size_t c = 0; c < printed[r].size(); ++c) {
                    EXPECT_LT(cv::norm((*placed)[r][c] - mapPoint(truth, printed[r][c])), 0.15 * rowPitch)
                        << block.firstQuestion << " " << off << " row " << r << " choice " << c;
                }
            }
        }
    }
    const cv::Mat blank(sheet.size(), CV_8UC1, cv::Scalar(240));
    EXPECT_FALSE(bubblescope::registerAnswers(bubblescope::RingImage(blank, static_cast<float>(kPxPerMm)),
                                              form, truth, 100, bubblescope::BlockReach::farther));
    drawnform::Filling rubbedOut;
    rubbedOut.ringless = [](int q) { return q % 3 != 0; };
    const cv::Mat mostlyGone = drawnform::drawnForm(layout, rubbedOut);
    EXPECT_FALSE(bubblescope::registerAnswers(
        bubblescope::RingImage(mostlyGone, static_cast<float>(kPxPerMm)), form,
        offBy(truth, {0.6f * p.x, 0}, 0), 100, bubblescope::BlockReach::farther));
}

TEST(PageRegistration, ASmallPhotosRingsAreSeenInTheShadeAndStillHeldToTheirPlace) {
    // A 1-2 megapixel photo of a pale print: the page at about 3.3 pixels per mm, its drop-out rings
    // 7 pixels across with a stroke under a pixel, the page shaded by a hand towards its right
    // edge (paper at half its grey there). The rings show only a few grey levels, and half as many in the shade,
    // yet they are the printed rings: each block is laid on them, and neither a whole choice nor a
    // row off, nor on a page whose rings are rubbed out.
    const auto layout = layoutOf(forms::FormFamily::sekonicTiming, 100);
    const auto form = *bubblescope::identity::printedFormFromQr(layout.qrText);
    constexpr double kScale = 3.3 / kPxPerMm;
    const auto smallPhoto = [&](const drawnform::Filling& filling) {
        cv::Mat photo;
        cv::GaussianBlur(drawnform::drawnForm(layout, filling), photo, cv::Size(), 1.2);
        cv::resize(photo, photo, cv::Size(), kScale, kScale, cv::INTER_AREA);
        constexpr double kInk = 0.12, kPaper = 240;
        photo.convertTo(photo, -1, kInk, (1 - kInk) * kPaper);
        for (int x = 0; x < photo.cols; ++x) {
            const double light = 1.0 - 0.5 * x / (photo.cols - 1);
            cv::Mat column = photo.col(x);
            column.convertTo(column, -1, light);
        }
        cv::Mat noise(photo.size(), CV_8SC1);
        cv::RNG(7).fill(noise, cv::RNG::NORMAL, 0, 2);
        cv::add(photo, noise, photo, cv::noArray(), CV_8U);
        return photo;
    };
    const PageMapping truth = PageMapping(kScale, 0, 0, 0, kScale, 0, 0, 0, 1) * drawnPage(layout);
    const auto& p = form.answerPitch;
    const float rowPitch = p.y * 297 * static_cast<float>(kPxPerMm * kScale);
    const bubblescope::RingImage rings(smallPhoto({}), static_cast<float>(kPxPerMm * kScale));
    for (const auto& block : form.blocks) {
        const auto printed = bubblescope::identity::blockCentres(form, block);
        const auto placed = bubblescope::placeBlock(rings, printed, form.answerDiameter / 2, p, truth);
        ASSERT_TRUE(placed.has_value()) << block.firstQuestion;
        for (std::size_t r = 0; r < printed.size(); ++r) {
            for (std::size_t c = 0; c < printed[r].size(); ++c) {
                EXPECT_LT(cv::norm((*placed)[r][c] - mapPoint(truth, printed[r][c])), 0.2 * rowPitch)
                    << block.firstQuestion << " row " << r << " choice " << c;
            }
        }
        for (const cv::Point2f off :
             {cv::Point2f(p.x, 0), cv::Point2f(-p.x, 0), cv::Point2f(0, p.y), cv::Point2f(0, -p.y)}) {
            EXPECT_FALSE(bubblescope::placeBlock(rings, printed, form.answerDiameter / 2, p, offBy(truth, off, 0)))
                << block.firstQuestion << " " << off;
        }
    }
    drawnform::Filling rubbedOut;
    rubbedOut.ringless = [](int) { return true; };
    const bubblescope::RingImage bare(smallPhoto(rubbedOut), static_cast<float>(kPxPerMm * kScale));
    for (const auto& block : form.blocks) {
        EXPECT_FALSE(bubblescope::placeBlock(bare, bubblescope::identity::blockCentres(form, block),
                                             form.answerDiameter / 2, p, truth))
            << block.firstQuestion;
    }
}
