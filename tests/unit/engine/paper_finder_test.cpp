#include "bubblescope/paper/paper_finder.h"
#include "bubblescope/paper/paper_location.h"
#include "drawn_sheet.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace bubblescope;

namespace {

drawn::Sheet smallSheet() {
    return drawn::drawSheet({420, 594}, {{{120, 80}, 12, 5, 34, 36}}, {{0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}});
}

double worstCornerError(const Quad& found, const Quad& truth) {
    double worst = 0;
    for (int i = 0; i < 4; ++i) {
        worst = std::max(worst, cv::norm(found[i] - truth[i]));
    }
    return worst;
}

} // namespace

struct PaperCase {
    const char* name;
    double degrees;
    double scale;
    int background;
};

class PaperOnBackground : public ::testing::TestWithParam<PaperCase> {};

// The sheet is found at any in-plane angle and size on a darker background, with corners within about
// a pixel and a half of where it was put (the warped drawing has aliased, stair-stepped edges) (in TL, TR,
// BR, BL order as seen upright within +-45 degrees).
TEST_P(PaperOnBackground, CornersLandOnTheSheet) {
    const PaperCase c = GetParam();
    const auto sheet = smallSheet();
    const cv::Size canvas(900, 1000);
    const Quad truth = drawn::rotatedCorners(sheet.grey.size(), canvas, c.degrees, c.scale);
    const cv::Mat photo = drawn::placeOnBackground(sheet.grey, canvas, truth, c.background);
    const PaperResult found = findPaper(photo, PaperTuning{});
    ASSERT_TRUE(found.found);
    const Quad want = orderCorners(truth);
    EXPECT_LT(worstCornerError(found.corners, want), 1.5)
        << found.corners[0] << want[0] << found.corners[1] << want[1] << found.corners[2] << want[2]
        << found.corners[3] << want[3];
}

INSTANTIATE_TEST_SUITE_P(Angles, PaperOnBackground,
                         ::testing::Values(PaperCase{"upright", 0, 0.8, 60}, PaperCase{"tilted", 12, 0.7, 90},
                                           PaperCase{"steep", -33, 0.6, 40},
                                           PaperCase{"greyDesk", 5, 0.75, 140},
                                           // taken from afar: the sheet covers a tenth of the frame
                                           PaperCase{"farAway", 20, 0.34, 70}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaperFinder, SheetCutByTheFrameEdgeKeepsTheFrameAsItsSide) {
    const auto sheet = smallSheet();
    const cv::Size canvas(600, 700);
    // The left part of the sheet lies outside the photo.
    const Quad placed{cv::Point2f(-40, 60), cv::Point2f(450, 50), cv::Point2f(470, 660),
                      cv::Point2f(-50, 650)};
    const cv::Mat photo = drawn::placeOnBackground(sheet.grey, canvas, placed, 50);
    const PaperResult found = findPaper(photo, PaperTuning{});
    ASSERT_TRUE(found.found);
    EXPECT_NEAR(found.corners[0].x, 0, 2);
    EXPECT_NEAR(found.corners[3].x, 0, 2);
    EXPECT_NEAR(found.corners[1].x, 450, 3);
    EXPECT_NEAR(found.corners[2].y, 660, 3);
}

TEST(PaperFinder, PageFillingScanGivesTheFrame) {
    const auto sheet = smallSheet();
    const PaperResult found = findPaper(sheet.grey, PaperTuning{});
    ASSERT_TRUE(found.found);
    EXPECT_LT(worstCornerError(found.corners, fullFrameQuad(sheet.grey.cols, sheet.grey.rows)), 1.0);
}

// A flatbed scan on a dark lid: the page covers most of the frame, slightly skewed, its edge visible all
// round. Its corners are those of the page, not of the frame, and a light lid (no edge to see) still
// gives the frame.
TEST(PaperFinder, ScanOnADarkLidFindsThePageNotTheFrame) {
    const auto sheet = smallSheet();
    const cv::Size canvas(440, 620);
    const Quad truth = drawn::rotatedCorners(sheet.grey.size(), canvas, 1.5, 0.94);
    for (const int lid : {35, 250}) {
        SCOPED_TRACE(lid);
        const cv::Mat scan = drawn::placeOnBackground(sheet.grey, canvas, truth, lid);
        const PaperResult found = findPaper(scan, PaperTuning{});
        ASSERT_TRUE(found.found);
        const Quad want = lid < 128 ? orderCorners(truth) : fullFrameQuad(canvas.width, canvas.height);
        EXPECT_LT(worstCornerError(found.corners, want), lid < 128 ? 1.5 : 3.0)
            << found.corners[0] << want[0] << found.corners[2] << want[2];
    }
}

TEST(PaperFinder, NoPaperGivesTheFrameAndNone) {
    cv::Mat dark(400, 300, CV_8UC1, cv::Scalar(30));
    cv::circle(dark, {150, 200}, 20, cv::Scalar(200), cv::FILLED); // a small bright thing is no sheet
    const PaperResult found = findPaper(dark, PaperTuning{});
    EXPECT_FALSE(found.found);
    EXPECT_EQ(found.corners, fullFrameQuad(300, 400));
    EXPECT_STREQ(cornersSourceWord(locatePaper(dark, std::nullopt, EngineOptions{}).source), "none");
}

TEST(Quad, CornerDistancePairsTheCornersWhicheverOneComesFirst) {
    // An outline in the image's order against the page's own corners of a sheet lying upside down or
    // turned a quarter: the same corners, listed from another one.
    const Quad outline{cv::Point2f(100, 80), {700, 120}, {660, 900}, {60, 860}};
    const struct {
        Quad other;
        double distance;
    } cases[] = {
        {outline, 0},
        {{outline[2], outline[3], outline[0], outline[1]}, 0},
        {{outline[1], outline[2], outline[3], outline[0]}, 0},
        {{outline[3] + cv::Point2f(3, 4), outline[0], outline[1], outline[2]}, 5},
        {{outline[0] + cv::Point2f(0, 12), outline[1] - cv::Point2f(5, 0), outline[2], outline[3]}, 12},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(cornerDistance(outline, c.other), c.distance, 1e-4);
        EXPECT_NEAR(cornerDistance(c.other, outline), c.distance, 1e-4);
        // Listed from the corner that pairs them so, the outline matches the other corner by corner.
        const Quad ordered = inOrderOf(outline, c.other);
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            EXPECT_LE(cv::norm(ordered[i] - c.other[i]), c.distance + 1e-4) << i;
        }
    }
}

TEST(LocatePaper, GivenCornersWinAndAreOrdered) {
    const cv::Mat grey(200, 100, CV_8UC1, cv::Scalar(200));
    // Given out of order and partly outside 0..1: clamped, then ordered from the top-left.
    const Quad given{cv::Point2f(0.9f, 0.95f), cv::Point2f(-0.2f, 0.1f), cv::Point2f(1.3f, 0.05f),
                     cv::Point2f(0.1f, 0.9f)};
    const PaperLocation loc = locatePaper(grey, given, EngineOptions{});
    EXPECT_EQ(loc.source, CornersSource::manual);
    EXPECT_EQ(loc.fractions[0], cv::Point2f(0.0f, 0.1f));
    EXPECT_EQ(loc.fractions[1], cv::Point2f(1.0f, 0.05f));
    EXPECT_EQ(loc.fractions[2], cv::Point2f(0.9f, 0.95f));
    EXPECT_EQ(loc.fractions[3], cv::Point2f(0.1f, 0.9f));
    EXPECT_NEAR(loc.pixels[2].y, 190.0f, 1e-3);
}

TEST(LocatePaper, DegenerateGivenCornersFallBackToTheFrame) {
    const cv::Mat grey(200, 100, CV_8UC1, cv::Scalar(200));
    const Quad line{cv::Point2f(0.1f, 0.1f), cv::Point2f(0.2f, 0.2f), cv::Point2f(0.3f, 0.3f),
                    cv::Point2f(0.4f, 0.4f)};
    const PaperLocation loc = locatePaper(grey, line, EngineOptions{});
    EXPECT_EQ(loc.pixels, fullFrameQuad(100, 200));
}

// A dark object over one corner (a thumb, a phone's shadow) cuts it off the bright paper; the corner is
// recovered where the two sides it joins meet.
TEST(PaperFinder, CornerHiddenUnderAShadowIsRecovered) {
    const auto sheet = smallSheet();
    const cv::Size canvas(800, 1000);
    const Quad truth = drawn::rotatedCorners(sheet.grey.size(), canvas, 6, 0.8);
    cv::Mat photo = drawn::placeOnBackground(sheet.grey, canvas, truth, 50);
    const Quad want = orderCorners(truth);
    const cv::Point corner(static_cast<int>(want[2].x), static_cast<int>(want[2].y));
    const std::vector<cv::Point> cover{corner + cv::Point(-90, 10), corner + cv::Point(10, -110),
                                       corner + cv::Point(40, 40)};
    cv::fillConvexPoly(photo, cover, cv::Scalar(45));
    const PaperResult found = findPaper(photo, PaperTuning{});
    ASSERT_TRUE(found.found);
    EXPECT_LT(cv::norm(found.corners[2] - want[2]), 6.0) << found.corners[2] << want[2];
    EXPECT_LT(cv::norm(found.corners[0] - want[0]), 2.0);
}

namespace {

// A plain page with printed text lines, as the papers a sheet is often photographed on.
cv::Mat linedPaper(cv::Size size, int level) {
    cv::Mat page(size, CV_8UC1, cv::Scalar(level));
    for (int y = size.height / 10; y < size.height * 9 / 10; y += size.height / 18) {
        cv::line(page, {size.width / 10, y}, {size.width * 8 / 10, y}, cv::Scalar(60), 3);
    }
    return page;
}

// Darkens the photo towards `centre` with a soft shadow of the given depth (0 none .. 1 black).
void castShadow(cv::Mat& photo, cv::Point2f centre, float radius, float depth) {
    for (int y = 0; y < photo.rows; ++y) {
        auto* row = photo.ptr<std::uint8_t>(y);
        for (int x = 0; x < photo.cols; ++x) {
            const float d = static_cast<float>(
                cv::norm(cv::Point2f(static_cast<float>(x), static_cast<float>(y)) - centre));
            const float shade = 1.0f - depth * std::exp(-(d * d) / (2 * radius * radius));
            row[x] = cv::saturate_cast<std::uint8_t>(row[x] * shade);
        }
    }
}

struct Scene {
    const char* name;
    bool otherPaper;  // a second, lined page beneath the sheet, sticking out beside it
    bool shadow;      // a soft shadow over one corner
    bool touchesEdge; // the sheet's corners run out to the frame
};

} // namespace

class PaperInAScene : public ::testing::TestWithParam<Scene> {};

// Photographs where the bright region alone goes wrong: the sheet merges with the page beneath it, a
// shadow cuts a corner off it, the sheet reaches the frame. The four corners still land within a few
// pixels (0.25 % of the 1600 px frame) of the sheet's own.
TEST_P(PaperInAScene, CornersLandOnTheSheet) {
    const Scene scene = GetParam();
    const cv::Size canvas(1200, 1600);
    cv::Mat photo(canvas, CV_8UC1, cv::Scalar(80));
    if (scene.otherPaper) {
        const Quad under{cv::Point2f(380, 520), cv::Point2f(1250, 430), cv::Point2f(1320, 1650),
                         cv::Point2f(450, 1700)};
        drawn::placeOnto(photo, linedPaper({420, 594}, 205), under);
    }
    const Quad truth = scene.touchesEdge ? Quad{cv::Point2f(14, 90), cv::Point2f(1000, 14),
                                                cv::Point2f(1186, 1400), cv::Point2f(150, 1586)}
                                         : Quad{cv::Point2f(150, 160), cv::Point2f(880, 110),
                                                cv::Point2f(960, 1180), cv::Point2f(190, 1240)};
    drawn::placeOnto(photo, smallSheet().grey, truth);
    if (scene.shadow) {
        castShadow(photo, truth[2] + cv::Point2f(-60, -40), 220, 0.55f);
    }
    cv::GaussianBlur(photo, photo, cv::Size(3, 3), 0); // a phone camera's softness
    const PaperResult found = findPaper(photo, PaperTuning{});
    ASSERT_TRUE(found.found);
    EXPECT_LT(worstCornerError(found.corners, truth), 4.0)
        << found.corners[0] << truth[0] << found.corners[1] << truth[1] << found.corners[2] << truth[2]
        << found.corners[3] << truth[3];
}

INSTANTIATE_TEST_SUITE_P(Scenes, PaperInAScene,
                         ::testing::Values(Scene{"onALinedPage", true, false, false},
                                           Scene{"onALinedPageInShadow", true, true, false},
                                           Scene{"shadowOverACorner", false, true, false},
                                           Scene{"touchingTheFrame", false, false, true},
                                           Scene{"touchingTheFrameOnALinedPage", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaperFinder, OtherOutlinesOfferTheSheetBesideTheLargerPageChosenFirst) {
    // A larger lined page and the answer sheet lie apart on the desk: the larger page's outline shows
    // more edge and is chosen; the sheet is the first of the other outlines, none of which is the
    // chosen one again or repeats another.
    const cv::Size canvas(1200, 1600);
    cv::Mat photo(canvas, CV_8UC1, cv::Scalar(80));
    const Quad page{cv::Point2f(60, 40), cv::Point2f(1130, 70), cv::Point2f(1110, 820), cv::Point2f(40, 790)};
    drawn::placeOnto(photo, linedPaper({594, 420}, 215), page);
    const Quad sheet{cv::Point2f(380, 930), cv::Point2f(820, 900), cv::Point2f(850, 1520),
                     cv::Point2f(400, 1560)};
    drawn::placeOnto(photo, smallSheet().grey, sheet);
    cv::GaussianBlur(photo, photo, cv::Size(3, 3), 0);
    const PaperTuning tuning;
    const PaperResult found = findPaper(photo, tuning);
    ASSERT_TRUE(found.found);
    ASSERT_LT(cornerDistance(found.corners, page), 6.0) << "the fixture needs the larger page chosen first";

    const std::vector<Quad> others = otherOutlines(photo, found.corners, tuning);
    ASSERT_FALSE(others.empty());
    EXPECT_LT(cornerDistance(others.front(), sheet), 4.0) << others.front()[0] << others.front()[2];
    // Apart by the tuning's share of the small copy's long side (640 px for this 1600 px frame).
    const double apart = tuning.distinctOutline * 1600;
    for (std::size_t i = 0; i < others.size(); ++i) {
        EXPECT_GT(cornerDistance(others[i], found.corners), apart) << i;
        for (std::size_t j = i + 1; j < others.size(); ++j) {
            EXPECT_GT(cornerDistance(others[i], others[j]), apart) << i << " " << j;
        }
    }
    EXPECT_LE(static_cast<int>(others.size()), tuning.otherOutlines);
}

TEST(Quad, ASideOrACornerOnTheFrameEdgeIsAPageTheFrameMayCut) {
    struct Case {
        const char* what;
        bubblescope::Quad fractions;
        bool sideOnEdge;
        bool cornerOnEdge;
    };
    const Case cases[] = {
        {"inside the frame", {cv::Point2f(0.1f, 0.1f), {0.9f, 0.12f}, {0.88f, 0.9f}, {0.12f, 0.88f}}, false, false},
        {"one corner on the frame", {cv::Point2f(0.0f, 0.1f), {0.9f, 0.12f}, {0.88f, 0.9f}, {0.12f, 0.88f}}, false,
         true},
        {"the top side along the frame", {cv::Point2f(0.4f, 0.001f), {0.8f, 0.0f}, {0.9f, 0.8f}, {0.5f, 0.8f}}, true,
         true},
        {"the right side along the frame", {cv::Point2f(0.1f, 0.1f), {1.0f, 0.3f}, {0.998f, 0.9f}, {0.1f, 0.9f}},
         true, true},
        {"corners on two edges, no side along them",
         {cv::Point2f(0.0f, 0.5f), {0.5f, 0.0f}, {0.9f, 0.5f}, {0.5f, 0.9f}}, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bubblescope::sideOnFrameEdge(c.fractions, 0.004f), c.sideOnEdge) << c.what;
        EXPECT_EQ(bubblescope::cornerOnFrameEdge(c.fractions, 0.004f), c.cornerOnEdge) << c.what;
    }
}
