#include "exif_orientation_tag.h"
#include "identity_values.h"
#include "imageio/image_io.h"
#include "sheet_generator.h"
#include "sheet_plan.h"
#include "sheetsynth_fixture.h"
#include "synth_random.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <set>

using namespace sheetsynth;
using json = nlohmann::ordered_json;

namespace {

class SheetSynth : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (forms_.empty())
            forms_.push_back(sheetsynth_test::renderTestForm(sheetsynth_test::testFormDefinition()));
    }
    static std::vector<BlankForm> forms_;
};
std::vector<BlankForm> SheetSynth::forms_;

int checkMarksAgainstPixels(const GeneratedSheet& sheet, const forms::FormLayout& layout,
                            const std::set<std::string>& situations) {
    return sheetsynth_test::checkMarksAgainstPixels(sheet, layout, situations,
                                                    sheetsynth_test::cornerLocator(sheet));
}

} // namespace

TEST_F(SheetSynth, SameSeedGivesTheSameSheetAndOtherSeedsDoNot) {
    for (auto kind : {CaptureKind::scan, CaptureKind::photo}) {
        SCOPED_TRACE(captureKindName(kind));
        const auto a = generateSheet(forms_, kind, 99, 3);
        const auto b = generateSheet(forms_, kind, 99, 3);
        ASSERT_EQ(a.image.size(), b.image.size());
        EXPECT_EQ(cv::norm(a.image, b.image, cv::NORM_INF), 0.0);
        EXPECT_EQ(a.truth.dump(), b.truth.dump());
        EXPECT_EQ(a.imageName, b.imageName);
        const auto other = generateSheet(forms_, kind, 100, 3);
        const auto next = generateSheet(forms_, kind, 99, 4);
        EXPECT_NE(other.truth["answers"].dump(), a.truth["answers"].dump());
        EXPECT_NE(next.truth["answers"].dump(), a.truth["answers"].dump());
    }
}

TEST_F(SheetSynth, TruthFileHasItsDocumentedShape) {
    const std::vector<std::string> keys = {
        "format",       "version",    "image",         "kind",      "seed",          "index",
        "template",     "questions",  "choices",       "answers",   "studentNumber", "studentName",
        "booklet",      "tcKimlikNo", "tcKimlikValid", "fields",    "qrCode",        "imageSize",
        "paperCorners", "instrument", "strayMarks",    "conditions"};
    for (auto kind : {CaptureKind::scan, CaptureKind::photo})
        for (int index = 0; index < 4; ++index) {
            const auto sheet = generateSheet(forms_, kind, 7, index);
            const json& t = sheet.truth;
            std::vector<std::string> got;
            for (const auto& [k, v] : t.items())
                got.push_back(k);
            ASSERT_EQ(got, keys);
            EXPECT_EQ(t["format"], "velumo-sheet-truth");
            EXPECT_EQ(t["kind"], captureKindName(kind));
            EXPECT_EQ(t["template"]["templateId"], "t-24");
            EXPECT_EQ(t["template"]["sections"].size(), 2u);
            EXPECT_EQ(t["questions"], 24);
            EXPECT_EQ(t["choices"], 5);
            ASSERT_EQ(t["answers"].size(), 24u);
            for (size_t i = 0; i < t["answers"].size(); ++i) {
                const auto& a = t["answers"][i];
                EXPECT_EQ(a["question"], int(i) + 1);
                ASSERT_TRUE(a["choice"].is_null() ||
                            (a["choice"].is_number_integer() && a["choice"] >= 0 && a["choice"] < 5));
                ASSERT_TRUE(a["mustReview"].is_boolean());
                ASSERT_TRUE(a["situation"].is_string());
                ASSERT_TRUE(a["marked"].is_array());
            }
            ASSERT_EQ(t["fields"].size(), 4u);
            EXPECT_EQ(t["fields"][0]["kind"], "studentName");
            EXPECT_EQ(t["fields"][0]["rows"], 29);
            EXPECT_EQ(t["fields"][2]["columns"], 11);
            for (const auto& f : t["fields"])
                for (const auto& key :
                     {"kind", "label", "value", "columns", "rows", "markedCount", "suspectColumns"})
                    EXPECT_TRUE(f.contains(key)) << key;
            EXPECT_EQ(t["qrCode"], "VELUMO;v=1;t=t-24;f=kttFiducial;q=24;c=5;s=12,12");
            EXPECT_EQ(t["imageSize"][0], sheet.image.cols);
            EXPECT_EQ(t["imageSize"][1], sheet.image.rows);
            ASSERT_EQ(t["paperCorners"].size(), 4u);
            for (const auto& p : t["paperCorners"]) {
                // A photographed sheet may cross the frame edge by a hair, never more.
                EXPECT_GE(p[0].get<double>(), -0.02);
                EXPECT_LE(p[0].get<double>(), 1.02);
                EXPECT_GE(p[1].get<double>(), -0.02);
                EXPECT_LE(p[1].get<double>(), 1.02);
            }
            EXPECT_EQ(t["conditions"]["kind"], captureKindName(kind));
            const std::string ext = sheet.imageName.substr(sheet.imageName.size() - 3);
            EXPECT_EQ(ext, sheet.jpegQuality ? "jpg" : "png");
        }
}

TEST_F(SheetSynth, CornersAndMarksInTheTruthMatchThePixels) {
    for (auto kind : {CaptureKind::scan, CaptureKind::photo})
        for (int index = 0; index < 3; ++index) {
            SCOPED_TRACE(std::string(captureKindName(kind)) + " " + std::to_string(index));
            const auto sheet = generateSheet(forms_, kind, 2024, index);
            EXPECT_GT(checkMarksAgainstPixels(sheet, forms_[0].layout, {"single"}), 10);
        }
}

TEST_F(SheetSynth, OneBitScansKeepEveryMarkTheTruthCountsOn) {
    int found = 0;
    for (int index = 0; index < 40 && found < 3; ++index) {
        const auto sheet = generateSheet(forms_, CaptureKind::scan, 31, index);
        if (sheet.truth["conditions"]["mode"] != "bilevel-png")
            continue;
        ++found;
        SCOPED_TRACE(index);
        EXPECT_TRUE(sheet.bilevel);
        EXPECT_GE(sheet.truth["instrument"]["pressure"].get<double>(), 0.8);
        for (const auto& a : sheet.truth["answers"])
            for (const char* faint : {"erasedBlank", "erasureNextToMark", "faintSecond"})
                EXPECT_NE(a["situation"], faint);
        EXPECT_GT(checkMarksAgainstPixels(sheet, forms_[0].layout, {"single", "partialClear"}), 10);
    }
    EXPECT_GT(found, 0);
}

TEST(SheetPlan, TruthFollowsTheMarksDrawn) {
    const forms::FormDefinition definition{"plan", "x", forms::FormFamily::kttTiming, 100, 4, {}};
    const auto layout = *forms::computeFormLayout(definition).layout;
    std::set<std::string> seen;
    // Rates raised so every situation shows up in a few sheets.
    const MarkRates rates{0.1, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08, 0.08};
    for (int s = 0; s < 30; ++s) {
        Random rng(1000 + s);
        const auto plan = planSheet(layout, rng, rates);
        ASSERT_EQ(plan.questions.size(), 100u);
        for (const auto& q : plan.questions) {
            seen.insert(situationName(q.situation));
            switch (q.situation) {
            case Situation::blank:
                EXPECT_TRUE(q.markedChoices.empty());
                EXPECT_FALSE(q.choice);
                break;
            case Situation::erasedBlank:
                EXPECT_EQ(q.markedChoices.size(), 1u);
                EXPECT_FALSE(q.choice);
                EXPECT_FALSE(q.mustReview);
                break;
            case Situation::doubleMark:
                EXPECT_EQ(q.markedChoices.size(), 2u);
                EXPECT_FALSE(q.choice);
                EXPECT_TRUE(q.mustReview);
                break;
            case Situation::erasureNextToMark:
            case Situation::faintSecond:
                ASSERT_TRUE(q.choice);
                EXPECT_EQ(q.markedChoices.size(), 2u);
                EXPECT_TRUE(q.mustReview);
                break;
            case Situation::single:
            case Situation::partialClear:
                ASSERT_TRUE(q.choice);
                EXPECT_EQ(q.markedChoices, std::vector<int>{*q.choice});
                EXPECT_FALSE(q.mustReview);
                break;
            case Situation::partialMaybe:
            case Situation::tick:
                ASSERT_TRUE(q.choice);
                EXPECT_EQ(q.markedChoices, std::vector<int>{*q.choice});
                EXPECT_TRUE(q.mustReview);
                break;
            }
        }
        ASSERT_EQ(plan.fields.size(), 4u);
        for (const auto& f : plan.fields) {
            std::vector<int> expected;
            bool complete = true;
            for (int c = 0; c < int(f.marked.size()); ++c) {
                const bool blank = f.marked[c].empty(), many = f.marked[c].size() > 1;
                complete = complete && !blank && !many;
                if (many || (blank && f.kind != forms::GridKind::studentName))
                    expected.push_back(c);
            }
            if (f.kind == forms::GridKind::tcKimlikNo && complete) {
                expected = tcKimlikFailingColumns(*f.value);
                EXPECT_EQ(expected.empty(), tcKimlikValid(*f.value));
            }
            EXPECT_EQ(f.suspectColumns, expected) << forms::gridKindName(f.kind);
            if (f.value)
                EXPECT_TRUE(f.value->front() != ' ' && f.value->back() != ' ');
        }
        if (plan.tcKimlikValid && plan.fields[2].suspectColumns.empty())
            EXPECT_TRUE(*plan.tcKimlikValid);
    }
    EXPECT_EQ(seen.size(), 9u);
}

TEST(IdentityValues, TcKimlikChecksum) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"10000000146", true}, {"10000000147", false},  {"10000000156", false}, {"00000000146", false},
        {"1000000014", false}, {"100000001466", false}, {"1000000014a", false}, {"", false},
    };
    for (const auto& [number, valid] : cases)
        EXPECT_EQ(tcKimlikValid(number), valid) << number;
    const std::vector<std::pair<std::string, std::vector<int>>> failing = {{"10000000146", {}},
                                                                           {"10000000147", {10}},
                                                                           {"10000000156", {9, 10}},
                                                                           {"00000000000", {0}},
                                                                           {"1234", {}}};
    for (const auto& [number, columns] : failing)
        EXPECT_EQ(tcKimlikFailingColumns(number), columns) << number;
    Random rng(5);
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(tcKimlikValid(randomTcKimlik(rng, true)));
        const auto bad = randomTcKimlik(rng, false);
        EXPECT_EQ(bad.size(), 11u);
        EXPECT_FALSE(tcKimlikValid(bad)) << bad;
    }
}

TEST(IdentityValues, NamesFitTheGridAndUseTurkishLetters) {
    Random rng(11);
    bool sawTurkish = false;
    for (int i = 0; i < 300; ++i) {
        const auto name = randomStudentName(rng, 12);
        const auto letters = splitUtf8(name);
        ASSERT_LE(letters.size(), 12u);
        ASSERT_FALSE(letters.empty());
        EXPECT_NE(letters.back(), " ");
        for (const auto& l : letters) {
            if (l == " ")
                continue;
            const auto& alphabet = forms::turkishAlphabet();
            EXPECT_NE(std::find(alphabet.begin(), alphabet.end(), l), alphabet.end()) << name;
            sawTurkish |= l.size() > 1;
        }
    }
    EXPECT_TRUE(sawTurkish);
}

TEST(SynthRandom, StreamIsPinnedAndDrawsStayInRange) {
    // Pinned: a corpus generated from a seed must be the same on every machine and every build.
    Random pinned(42);
    const std::uint64_t first = pinned.next(), second = pinned.next();
    Random again(42);
    EXPECT_EQ(again.next(), first);
    EXPECT_EQ(again.next(), second);
    EXPECT_EQ(first, 1546998764402558742ull);
    // SplitMix64's published first output for state 0.
    std::uint64_t state = 0;
    EXPECT_EQ(splitMix64(state), 0xE220A8397B1DCDAFull);
    Random rng(3);
    double sum = 0, sq = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double u = rng.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const int k = rng.integer(-2, 3);
        ASSERT_GE(k, -2);
        ASSERT_LE(k, 3);
        const double z = rng.normal(1.0, 2.0);
        sum += z;
        sq += (z - 1.0) * (z - 1.0);
    }
    EXPECT_NEAR(sum / n, 1.0, 0.06);
    EXPECT_NEAR(std::sqrt(sq / n), 2.0, 0.06);
}

TEST(SheetPlan, AShortExamOnALongFormLeavesTheRestEmpty) {
    const forms::FormDefinition definition{"long", "x", forms::FormFamily::kttFiducial, 120, 5, {}};
    const auto layout = *forms::computeFormLayout(definition).layout;
    Random rng(77);
    const auto plan = planSheet(layout, rng, {}, 40);
    ASSERT_EQ(plan.questions.size(), 40u);
    for (const auto& m : plan.marks)
        for (size_t q = 40; q < layout.questions.size(); ++q)
            for (const auto& b : layout.questions[q].bubbles)
                ASSERT_FALSE(m.bubble.x == b.x && m.bubble.y == b.y) << "mark on unused question " << q + 1;
}

TEST(ExifOrientation, ReadersTurnTheStoredPhotoBackUpright) {
    // An asymmetric picture: a dark block near the top-left corner only.
    cv::Mat upright(60, 80, CV_8UC3, cv::Scalar::all(230));
    upright(cv::Rect(4, 4, 20, 12)).setTo(cv::Scalar::all(20));
    for (int orientation : {1, 3, 6, 8}) {
        SCOPED_TRACE(orientation);
        const cv::Mat stored = storedForOrientation(upright, orientation);
        EXPECT_EQ(stored.total(), upright.total());
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(cv::imencode(".jpg", stored, bytes, {cv::IMWRITE_JPEG_QUALITY, 95}));
        ASSERT_TRUE(insertExifOrientation(bytes, orientation));
        const auto decoded = imageio::decodeMemory(bytes);
        ASSERT_TRUE(decoded) << decoded.message;
        EXPECT_EQ(decoded.image->exifOrientation, orientation);
        ASSERT_EQ(decoded.image->pixels.size(), upright.size());
        cv::Mat diff;
        cv::absdiff(decoded.image->pixels, upright, diff);
        EXPECT_LT(cv::mean(diff)[0], 6.0);
    }
    std::vector<std::uint8_t> notJpeg = {0x89, 'P', 'N', 'G'};
    EXPECT_FALSE(insertExifOrientation(notJpeg, 6));
}
