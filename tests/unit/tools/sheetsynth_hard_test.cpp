// The hard kinds: each named condition changes the picture the way its name says, the truth
// file records it, and the ordinary kinds come out as they always did.

#include "hard_conditions.h"
#include "sheet_generator.h"
#include "sheetsynth_fixture.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace sheetsynth;
using sheetsynth_test::greyOf;

namespace {

class HardSheets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (forms_.empty())
            forms_.push_back(sheetsynth_test::renderTestForm(sheetsynth_test::testFormDefinition()));
    }
    static GeneratedSheet make(CaptureKind kind, const std::string& conditions, int index = 1) {
        std::string error;
        const auto set = parseConditionList(conditions, conditionNamesOf(kind), &error);
        EXPECT_TRUE(set) << error;
        return generateSheet(forms_, kind, 21, index, set.value_or(ConditionSet{}));
    }
    static std::vector<BlankForm> forms_;
};
std::vector<BlankForm> HardSheets::forms_;

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// How far the printed straight line from (u0, v0) to (u1, v1) mm strays from straight in the
// image, as a share of its length there.
double bowOfLine(const PageMesh& mesh, cv::Point2d from, cv::Point2d to) {
    const cv::Point2d a = *mesh.locate(from.x, from.y), b = *mesh.locate(to.x, to.y);
    const cv::Point2d d = b - a;
    const double length = std::hypot(d.x, d.y);
    double worst = 0;
    for (int i = 1; i < 40; ++i) {
        const cv::Point2d p = *mesh.locate(from.x + (to.x - from.x) * i / 40, from.y + (to.y - from.y) * i / 40);
        worst = std::max(worst, std::abs((p - a).cross(d)) / length);
    }
    return worst / length;
}

// Mean gradient over the lower middle of the page, along `angle` (radians) or, without one, in
// every direction: how sharp the print is. Smoothed a little first, so that the sensor noise (the
// same with and without blur) does not drown the print.
double sharpness(const GeneratedSheet& s, const PageMesh& mesh, std::optional<double> angle = std::nullopt) {
    cv::Mat grey, gx, gy;
    cv::GaussianBlur(greyOf(s.image), grey, cv::Size(0, 0), 1.0);
    cv::Sobel(grey, gx, CV_32F, 1, 0);
    cv::Sobel(grey, gy, CV_32F, 0, 1);
    double sum = 0;
    int n = 0;
    for (double v = 120; v < 280; v += 0.5)
        for (double u = 20; u < 190; u += 2.5) {
            const auto p = mesh.locate(u, v);
            if (!p || !cv::Rect(1, 1, grey.cols - 2, grey.rows - 2).contains(cv::Point(*p)))
                continue;
            const float x = gx.at<float>(cvRound(p->y), cvRound(p->x)), y = gy.at<float>(cvRound(p->y), cvRound(p->x));
            sum += angle ? std::abs(x * std::cos(*angle) + y * std::sin(*angle)) : std::hypot(x, y);
            ++n;
        }
    return n ? sum / n : 0;
}

} // namespace

TEST_F(HardSheets, OrdinaryKindsAreAsTheyWere) {
    // Pinned truth files of the ordinary kinds: the benchmark's cached sets and the sheets other
    // tests rely on were made with these streams; a hard kind must not shift them. (Change the
    // ordinary kinds only on purpose, then pin the new values here.)
    const std::vector<std::tuple<CaptureKind, int, std::uint64_t>> pinned = {
        {CaptureKind::scan, 0, 6792277891545019052ull},
        {CaptureKind::scan, 1, 18257139885741447534ull},
        {CaptureKind::photo, 0, 1859445634827209263ull},
        {CaptureKind::photo, 1, 15307346850977902470ull},
    };
    for (const auto& [kind, index, hash] : pinned) {
        const auto sheet = generateSheet(forms_, kind, 7, index);
        EXPECT_EQ(fnv1a(sheet.truth.dump()), hash) << captureKindName(kind) << " " << index;
        EXPECT_FALSE(sheet.truth["conditions"].contains("names"));
        EXPECT_TRUE(sheet.imageName.rfind(std::string(captureKindName(kind)) + "_", 0) == 0);
    }
}

TEST_F(HardSheets, EverythingAtOnceIsTheSameForTheSameSeed) {
    // Every condition of a kind on one sheet (small, so the test stays quick) runs every stage.
    for (const auto& [kind, all] : {std::pair{CaptureKind::photoHard, hardPhotoConditionNames()},
                                    std::pair{CaptureKind::scanHard, hardScanConditionNames()}}) {
        SCOPED_TRACE(captureKindName(kind));
        const ConditionSet everything{all};
        const auto a = generateSheet(forms_, kind, 99, 3, everything);
        const auto b = generateSheet(forms_, kind, 99, 3, everything);
        ASSERT_EQ(a.image.size(), b.image.size());
        EXPECT_EQ(cv::norm(a.image, b.image, cv::NORM_INF), 0.0);
        EXPECT_EQ(a.truth.dump(), b.truth.dump());
        EXPECT_EQ(a.truth["conditions"]["names"], all);
        const auto other = generateSheet(forms_, kind, 100, 3, everything);
        EXPECT_NE(other.truth["answers"].dump(), a.truth["answers"].dump());
        EXPECT_NE(other.truth["conditions"].dump(), a.truth["conditions"].dump());
    }
    // Left to the seed, the conditions too are the same each time.
    const auto drawn = generateSheet(forms_, CaptureKind::scanHard, 99, 5);
    EXPECT_EQ(drawn.truth.dump(), generateSheet(forms_, CaptureKind::scanHard, 99, 5).truth.dump());
}

TEST_F(HardSheets, ConditionsComeFromTheSeedOrTheCallerAndTheTruthNamesThem) {
    std::set<std::string> seen;
    for (int index = 0; index < 40; ++index) {
        Random a(index), b(index);
        const auto picked = pickConditions(hardPhotoConditionNames(), a);
        EXPECT_EQ(picked.names, pickConditions(hardPhotoConditionNames(), b).names);
        EXPECT_LE(picked.names.size(), 3u);
        seen.insert(picked.names.begin(), picked.names.end());
    }
    EXPECT_GE(seen.size(), 8u); // every condition turns up in a set of sheets
    const auto forced = make(CaptureKind::photoHard, "motionBlur,bend");
    EXPECT_EQ(forced.truth["conditions"]["names"], (std::vector<std::string>{"bend", "motionBlur"}));
    EXPECT_EQ(forced.truth["kind"], "photo-hard");
    EXPECT_EQ(forced.imageName, "photo-hard_00001.jpg");
    const auto scan = make(CaptureKind::scanHard, "");
    EXPECT_TRUE(scan.truth["conditions"]["names"].empty());
    EXPECT_EQ(scan.truth["conditions"]["kind"], "scan-hard");

    std::string error;
    EXPECT_FALSE(parseConditionList("bend,wobble", hardPhotoConditionNames(), &error));
    EXPECT_NE(error.find("wobble"), std::string::npos);
    EXPECT_FALSE(parseConditionList("bend, bend", hardPhotoConditionNames(), &error));
    EXPECT_FALSE(parseConditionList("dropout", hardPhotoConditionNames(), &error));
    EXPECT_EQ(parseConditionList(" dropout , crumple", hardScanConditionNames(), &error)->names,
              (std::vector<std::string>{"crumple", "dropout"}));
}

TEST_F(HardSheets, EachPhotoConditionChangesThePictureAsItsNameSays) {
    const auto plain = make(CaptureKind::photoHard, "");
    ASSERT_FALSE(plain.mesh.empty());
    // Lines near the page's edge: a bow's rows (or columns) curve most there in the image.
    const cv::Point2d rowFrom(10, 20), rowTo(200, 20), columnFrom(15, 10), columnTo(15, 287);
    // A flat page through a pinhole camera keeps printed lines straight.
    EXPECT_LT(std::max(bowOfLine(plain.mesh, rowFrom, rowTo), bowOfLine(plain.mesh, columnFrom, columnTo)), 1e-4);
    const auto conditions = plain.truth["conditions"];
    EXPECT_LT(conditions["tiltDeg"].get<double>(), 20.0);
    EXPECT_GE(conditions["megapixels"].get<double>(), 3.0);
    for (const auto& p : plain.truth["paperCorners"])
        for (int axis = 0; axis < 2; ++axis)
            EXPECT_TRUE(p[axis] >= 0.0 && p[axis] <= 1.0);

    cv::Mat plainGrey = greyOf(plain.image);
    // Away from the page (its outline grown by a margin) and well inside it.
    cv::Mat paper = cv::Mat::zeros(plain.image.size(), CV_8U);
    std::vector<cv::Point> outline;
    for (const auto& p : plain.truth["paperCorners"])
        outline.emplace_back(int(p[0].get<double>() * paper.cols), int(p[1].get<double>() * paper.rows));
    cv::fillConvexPoly(paper, outline, cv::Scalar(255));
    cv::Mat beside, inside;
    const int margin = paper.cols / 25;
    cv::dilate(paper, beside, cv::Mat(), cv::Point(-1, -1), margin);
    cv::bitwise_not(beside, beside);
    cv::erode(paper, inside, cv::Mat(), cv::Point(-1, -1), margin);
    auto changedShare = [&](const GeneratedSheet& s, const cv::Mat& where, int by) {
        cv::Mat diff;
        cv::absdiff(greyOf(s.image), plainGrey, diff);
        cv::Mat changed = (diff > by) & where;
        return double(cv::countNonZero(changed)) / std::max(1, cv::countNonZero(where));
    };

    using Check = std::function<void(const GeneratedSheet&)>;
    const std::vector<std::pair<std::string, Check>> cases = {
        {"bend",
         [&](const GeneratedSheet& s) {
             const double bow = std::abs(s.truth["conditions"]["bend"]["bowMm"].get<double>());
             EXPECT_TRUE(bow >= 2 && bow <= 16) << bow;
             // The printed rows (or columns) are no longer straight in the image.
             const bool alongX = s.truth["conditions"]["bend"]["along"] == "x";
             const double curved = alongX ? bowOfLine(s.mesh, rowFrom, rowTo) : bowOfLine(s.mesh, columnFrom, columnTo);
             EXPECT_GT(curved, 2e-4); // a flat page's lines stray by about 1e-10
         }},
        {"crumple",
         [&](const GeneratedSheet& s) {
             const auto [lo, hi] = std::minmax_element(s.mesh.shade.begin(), s.mesh.shade.end());
             EXPECT_LT(*lo, 0.93f); // creases shaded on one side...
             EXPECT_GT(*hi, 1.03f); // ...and lit on the other
             EXPECT_GT(changedShare(s, inside, 12), 0.02);
         }},
        {"motionBlur",
         [&](const GeneratedSheet& s) {
             EXPECT_GE(s.truth["conditions"]["motionBlurPx"].get<int>(), 3);
             // Smeared along its direction, much less across it.
             const double a = s.truth["conditions"]["motionBlurAngleDeg"].get<double>() * CV_PI / 180;
             const double along = sharpness(s, s.mesh, a) / sharpness(plain, plain.mesh, a);
             const double across = sharpness(s, s.mesh, a + CV_PI / 2) / sharpness(plain, plain.mesh, a + CV_PI / 2);
             EXPECT_LT(along, 0.7);
             EXPECT_LT(along, 0.85 * across);
         }},
        {"defocus",
         [&](const GeneratedSheet& s) {
             EXPECT_GE(s.truth["conditions"]["defocusRadiusPx"].get<double>(), 1.5);
             EXPECT_LT(sharpness(s, s.mesh), 0.7 * sharpness(plain, plain.mesh));
         }},
        {"strongTilt",
         [&](const GeneratedSheet& s) {
             const double tilt = s.truth["conditions"]["tiltDeg"];
             EXPECT_TRUE(tilt >= 25 && tilt <= 35) << tilt;
             // Perspective: one pair of opposite edges is clearly unequal in the image.
             const auto q = s.mesh.corners();
             auto len = [&](int a, int b) { return std::hypot(q[a].x - q[b].x, q[a].y - q[b].y); };
             const double ratio = std::max(std::max(len(0, 1), len(3, 2)) / std::min(len(0, 1), len(3, 2)),
                                           std::max(len(1, 2), len(0, 3)) / std::min(len(1, 2), len(0, 3)));
             EXPECT_GT(ratio, 1.1);
         }},
        {"lowResolution",
         [&](const GeneratedSheet& s) {
             const double mp = s.image.total() / 1e6;
             EXPECT_TRUE(mp >= 0.99 && mp <= 2.0) << mp;
         }},
        {"cornerOut",
         [&](const GeneratedSheet& s) {
             int outside = 0;
             for (const auto& p : s.truth["paperCorners"])
                 outside += (p[0] < 0.0 || p[0] > 1.0 || p[1] < 0.0 || p[1] > 1.0) ? 1 : 0;
             EXPECT_GE(outside, 1);
             EXPECT_LE(outside, 2);
             const auto middle = *s.mesh.locate(105, 148.5);
             EXPECT_TRUE(cv::Rect(0, 0, s.image.cols, s.image.rows).contains(cv::Point(middle)));
         }},
        // Clutter changes what lies beside the page and nothing on it.
        {"ruledPapers",
         [&](const GeneratedSheet& s) {
             EXPECT_GT(changedShare(s, beside, 40), 0.02);
             EXPECT_LT(changedShare(s, inside, 3), 0.001);
         }},
        {"sheetsUnder",
         [&](const GeneratedSheet& s) {
             EXPECT_GT(changedShare(s, beside, 40), 0.05);
             EXPECT_LT(changedShare(s, inside, 3), 0.001);
         }},
        {"busyDesk",
         [&](const GeneratedSheet& s) {
             EXPECT_GT(changedShare(s, beside, 40), 0.02);
             EXPECT_LT(changedShare(s, inside, 3), 0.001);
         }},
    };
    for (const auto& [name, check] : cases) {
        SCOPED_TRACE(name);
        const auto sheet = make(CaptureKind::photoHard, name);
        EXPECT_EQ(sheet.truth["conditions"]["names"], std::vector<std::string>{name});
        check(sheet);
        if (name != "lowResolution" && name != "strongTilt" && name != "cornerOut" && name != "bend" &&
            name != "crumple")
            ASSERT_EQ(sheet.image.size(), plain.image.size()); // the same photo, but for the condition
        // Whatever the condition, the marks are where the mesh says the page went.
        EXPECT_GT(sheetsynth_test::checkMarksAgainstPixels(
                      sheet, forms_[0].layout, {"single"},
                      [&](double u, double v) { return sheet.mesh.locate(u, v); }),
                  8);
    }
}

namespace {

// Mean grey level over a page rectangle (mm), sampled every 0.3 mm.
double rectMean(const GeneratedSheet& s, const forms::RectMm& r) {
    const cv::Mat grey = greyOf(s.image);
    const auto locate = sheetsynth_test::cornerLocator(s);
    double sum = 0;
    int n = 0;
    for (double v = r.y; v <= r.y + r.h; v += 0.3)
        for (double u = r.x; u <= r.x + r.w; u += 0.3) {
            const auto p = locate(u, v);
            if (p && cv::Rect(0, 0, grey.cols, grey.rows).contains(cv::Point(*p))) {
                sum += grey.at<uchar>(cvRound(p->y), cvRound(p->x));
                ++n;
            }
        }
    return n ? sum / n : -1;
}

} // namespace

TEST_F(HardSheets, EachScanConditionChangesTheScanAsItsNameSays) {
    // A form printed in red drop-out ink, with a black timing track.
    const std::vector<BlankForm> red = {
        sheetsynth_test::renderTestForm({"s-20", "Deneme", forms::FormFamily::sekonicTiming, 20, 5, {}})};
    const auto& redLayout = red[0].layout;
    const forms::RectMm title{redLayout.titleAt.x, redLayout.titleAt.y - 3.5, 30, 4};
    const auto redPlain = generateSheet(red, CaptureKind::scanHard, 21, 1, ConditionSet{});
    const auto dropout = generateSheet(red, CaptureKind::scanHard, 21, 1, ConditionSet{{"dropout"}});
    EXPECT_TRUE(dropout.bilevel);
    EXPECT_EQ(dropout.truth["conditions"]["mode"], "bilevel-png");
    EXPECT_GE(dropout.truth["instrument"]["pressure"].get<double>(), 0.8); // pressed hard for a 1-bit scan
    EXPECT_LT(rectMean(redPlain, title), 225); // the red title is there on an ordinary scan...
    EXPECT_GT(rectMean(dropout, title), 250);  // ...and gone under red light
    EXPECT_LT(rectMean(dropout, redLayout.timingMarks[3]), 60); // the black track stays
    EXPECT_GT(sheetsynth_test::checkMarksAgainstPixels(dropout, redLayout, {"single", "partialClear"},
                                                       sheetsynth_test::cornerLocator(dropout)),
              8);

    const auto plain = make(CaptureKind::scanHard, "");
    const cv::Mat plainGrey = greyOf(plain.image);
    auto changed = [&](const GeneratedSheet& s, int by) {
        cv::Mat diff;
        cv::subtract(greyOf(s.image), plainGrey, diff, cv::noArray(), CV_16S);
        const double n = double(diff.total());
        return std::pair{cv::countNonZero(diff < -by) / n, cv::countNonZero(diff > by) / n};
    };
    const auto crumpled = make(CaptureKind::scanHard, "crumple");
    // Creases shade one side; the lit side has little room above the paper's white on a scan.
    EXPECT_GT(changed(crumpled, 10).first, 0.005);
    EXPECT_GT(crumpled.truth["conditions"]["crumple"]["creases"].get<int>(), 0);
    const auto stained = make(CaptureKind::scanHard, "stain");
    const auto [stainDarker, stainLighter] = changed(stained, 10);
    EXPECT_GT(stainDarker, 0.002);
    EXPECT_LT(stainLighter, 1e-4); // a stain only ever darkens
    const auto small = make(CaptureKind::scanHard, "lowResolution");
    EXPECT_LE(small.truth["conditions"]["dpi"].get<int>(), 120);
    EXPECT_LT(small.image.total(), plain.image.total() * 0.75);

    // A torn corner takes that corner's printed mark with it; the scanner lid shows instead.
    int checked = 0;
    for (int index = 1; index < 12 && checked < 2; ++index) {
        const auto torn = generateSheet(forms_, CaptureKind::scanHard, 21, index, ConditionSet{{"cutCorner"}});
        const auto whole = generateSheet(forms_, CaptureKind::scanHard, 21, index, ConditionSet{});
        if (torn.truth["conditions"]["lid"] != "light")
            continue;
        ++checked;
        const int corner = torn.truth["conditions"]["cutCorner"]["corner"];
        const auto& mark = forms_[0].layout.cornerMarks[size_t(corner)];
        EXPECT_LT(rectMean(whole, mark), 90);
        EXPECT_GT(rectMean(torn, mark), 200);
        for (int other = 0; other < 4; ++other)
            if (other != corner)
                EXPECT_LT(rectMean(torn, forms_[0].layout.cornerMarks[size_t(other)]), 90);
    }
    EXPECT_EQ(checked, 2);
}
