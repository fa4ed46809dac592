/*
 * Checks how JSON answers from the vision engine become detection and reading results, and how a
 * base name is cut from an image path. The parsing tests turn an inline JSON literal into an
 * object, hand it to parseVisionDetection or parseVisionReading, and then compare fields or expect
 * OmrJsonTypeError. Absent optional keys give defaults, while a value of the wrong type is an
 * error. Readings also depend on a VisionReadRules value, so the reading tests share two fixed
 * rule sets.
 */
#include "omr_data/sources/engine_bridge/vision_output.h"
#include "omr_domain/entities/omr_json.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

// Malformed text throws the JSON library's own parse error, not OmrJsonTypeError, so a typo in a
// literal fails an EXPECT_THROW instead of satisfying it.
ordered_json parse(const char* text) {
    return ordered_json::parse(text);
}

// The two rule sets differ in both fields: single mode cuts fractional choices and defaults the
// time to 0, batch mode refuses them and defaults to 100.
const VisionReadRules kSingle{.wholeChoicesOnly = false, .defaultProcessingMs = 0};
const VisionReadRules kBatch{.wholeChoicesOnly = true, .defaultProcessingMs = 100};

} // namespace

TEST(VisionDetection, FullAnswer) {
    const PaperDetection d = parseVisionDetection(parse(R"({"status":"ok","sourcePreviewPath":"/c/p.jpg",
        "flatImagePath":"/c/f.jpg","paperCorners":[[0.1,0.2],[0.9,0.2],[0.9,0.8],[0.1,0.8]],
        "cornersSource":"manual","previewSize":[1200.7,900],"processingMs":55})"));
    EXPECT_EQ(d.sourcePreviewPath, QStringLiteral("/c/p.jpg"));
    EXPECT_EQ(d.flatImagePath, QStringLiteral("/c/f.jpg"));
    // Must stop the test on a wrong size, because the next lines index into the list.
    ASSERT_EQ(d.corners.size(), 4);
    EXPECT_DOUBLE_EQ(d.corners[2].x, 0.9);
    EXPECT_DOUBLE_EQ(d.corners[2].y, 0.8);
    EXPECT_EQ(d.cornersSource, QStringLiteral("manual"));
    // Fractions of a pixel are cut, not rounded: 1200.7 gives 1200.
    EXPECT_EQ(d.previewWidth, 1200);
    EXPECT_EQ(d.previewHeight, 900);
}

TEST(VisionDetection, DefaultsForThreeCornersAndAbsentKeys) {
    const PaperDetection d = parseVisionDetection(parse(R"({"status":"ok","sourcePreviewPath":"p",
        "flatImagePath":"f","paperCorners":[[0.1,0.2],[0.9,0.2],[0.9,0.8]]})"));
    ASSERT_EQ(d.corners.size(), 4);
    // Three corners do not describe a sheet, so the given points are discarded as a whole and the
    // full page takes their place, in 0 to 1 coordinates, running from (0,0) through (1,0) and
    // (1,1) to (0,1).
    const double full[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.corners[i].x, full[i][0]);
        EXPECT_EQ(d.corners[i].y, full[i][1]);
    }
    EXPECT_EQ(d.cornersSource, QStringLiteral("auto"));
    EXPECT_EQ(d.previewWidth, 0);
    EXPECT_EQ(d.previewHeight, 0);
}

TEST(VisionDetection, MissingOrMistypedKeysAreTypeErrors) {
    // Each answer has one fault and is otherwise acceptable, so the throw can be traced to that
    // key. Four corners with one text coordinate throw, unlike three well-formed corners, which
    // fall back to the full page. Both image paths are required; the other keys may be absent but
    // not mistyped.
    const char* cases[] = {
        R"({"status":"ok","flatImagePath":"f"})",
        R"({"status":"ok","sourcePreviewPath":"p"})",
        R"({"status":"ok","sourcePreviewPath":5,"flatImagePath":"f"})",
        R"({"status":"ok","sourcePreviewPath":"p","flatImagePath":"f","paperCorners":"full"})",
        R"({"status":"ok","sourcePreviewPath":"p","flatImagePath":"f","paperCorners":[[0,0],[1,0],[1,"1"],[0,1]]})",
        R"({"status":"ok","sourcePreviewPath":"p","flatImagePath":"f","previewSize":[100]})",
        R"({"status":"ok","sourcePreviewPath":"p","flatImagePath":"f","cornersSource":1})",
        R"({"status":"ok","sourcePreviewPath":"p","flatImagePath":"f","processingMs":"fast"})",
    };
    for (const char* c : cases) {
        EXPECT_THROW(parseVisionDetection(parse(c)), OmrJsonTypeError) << c;
    }
}

TEST(VisionReading, ChoicesDropFractionsInSingleModeAndRefuseThemInBatch) {
    const ordered_json object = parse(R"({"status":"ok","detectedChoices":[1,null,2.9]})");
    const VisionReading single = parseVisionReading(object, kSingle);
    // Null stays in the list as an empty entry, so later answers keep their question position; 2.9
    // is cut to 2.
    EXPECT_EQ(single.detectedChoices, (ChoiceList{1, std::nullopt, 2}));
    EXPECT_THROW(parseVisionReading(object, kBatch), OmrJsonTypeError);

    const ordered_json sections = parse(R"({"status":"ok","sections":[{"sectionIndex":3,"name":"Türkçe",
        "questionCount":2.0,"choiceCount":5,"detectedChoices":[0.5,4]}]})");
    // The section has two fractional spellings: questionCount 2.0 is whole and gives 2, while the
    // choice 0.5 is cut to 0, which is a real choice and not a blank.
    const VisionReading singleSections = parseVisionReading(sections, kSingle);
    ASSERT_EQ(singleSections.sections.size(), 1);
    EXPECT_EQ(singleSections.sections[0].sectionIndex, 3);
    EXPECT_EQ(singleSections.sections[0].name, QStringLiteral("Türkçe"));
    EXPECT_EQ(singleSections.sections[0].questionCount, 2);
    EXPECT_EQ(singleSections.sections[0].detectedChoices, (ChoiceList{0, 4}));
    EXPECT_THROW(parseVisionReading(sections, kBatch), OmrJsonTypeError);
    // Whole numbers written with a point are whole.
    EXPECT_EQ(parseVisionReading(parse(R"({"detectedChoices":[3.0]})"), kBatch).detectedChoices,
              ChoiceList{3});
}

TEST(VisionReading, DefaultsOfAnEmptyAnswer) {
    const VisionReading single = parseVisionReading(parse(R"({"status":"ok"})"), kSingle);
    EXPECT_TRUE(single.sections.isEmpty());
    EXPECT_TRUE(single.detectedChoices.isEmpty());
    EXPECT_EQ(single.processingMs, 0);
    // The same answer gives 100 here and 0 above, so the fallback comes from the rules and not
    // from the parser.
    EXPECT_EQ(parseVisionReading(parse(R"({"status":"ok"})"), kBatch).processingMs, 100);
    EXPECT_EQ(single.engineNote, QStringLiteral("OpenCV Multi-Grid Homography + Bubble CV"));
    // These are optionals, so each is tested for holding a value; one holding an empty string
    // would count as present and fail here.
    EXPECT_FALSE(single.studentNumber || single.studentName || single.booklet || single.tcKimlikNo ||
                 single.qrCode);
    EXPECT_FALSE(single.flatImagePath || single.overlayImagePath || single.cornersSource ||
                 single.paperCorners);
    EXPECT_TRUE(single.suspectStrips.isEmpty());
    EXPECT_TRUE(single.detectedFields.isEmpty());
}

TEST(VisionReading, IdentityIsTrimmedAndBlankCountsAsAbsent) {
    const VisionReading r = parseVisionReading(parse(R"({"studentNumber":"  ","studentName":" Ayşe Yılmaz ",
        "booklet":"B\t","tcKimlikNo":"","qrCode":null,"engineNote":"OpenCV v2","processingMs":12.8,
        "flatImagePath":"f.jpg","overlayImagePath":"o.jpg","cornersSource":"auto",
        "paperCorners":[[0.1,0.2],[0.9,0.2],[0.9,0.8],[0.1,0.8]],
        "suspects":[{"questionIndex":4,"kind":"double","choices":[1,2],"levels":[0.8,0.7]}],
        "detectedFields":[{"kind":"studentNumber","label":"No","value":"123"}]})"),
                                               kSingle);
    // Two spaces are trimmed to nothing and then count as absent, as do the empty tcKimlikNo and
    // the null qrCode below. The name loses its outer spaces but keeps the one between its words.
    EXPECT_FALSE(r.studentNumber.has_value());
    EXPECT_EQ(r.studentName, QStringLiteral("Ayşe Yılmaz"));
    EXPECT_EQ(r.booklet, QStringLiteral("B"));
    EXPECT_FALSE(r.tcKimlikNo.has_value());
    EXPECT_FALSE(r.qrCode.has_value());
    EXPECT_EQ(r.engineNote, QStringLiteral("OpenCV v2"));
    EXPECT_EQ(r.processingMs, 12);
    // A reading stores the corners as one flat list of x, y pairs, eight numbers for four corners,
    // whereas a detection keeps points.
    EXPECT_EQ(r.paperCorners, (QList<double>{0.1, 0.2, 0.9, 0.2, 0.9, 0.8, 0.1, 0.8}));
    ASSERT_EQ(r.suspectStrips.size(), 1);
    EXPECT_EQ(r.suspectStrips[0].questionIndex, 4);
    EXPECT_EQ(r.suspectStrips[0].kind, SuspectKind::doubleMark);
    ASSERT_EQ(r.detectedFields.size(), 1);
    EXPECT_EQ(r.detectedFields[0].value, QStringLiteral("123"));
}

TEST(VisionReading, CornersOtherThanFourAreDropped) {
    // Readings have no full-page fallback: three corners leave the optional empty, and no error is
    // raised.
    EXPECT_FALSE(parseVisionReading(parse(R"({"paperCorners":[[0,0],[1,0],[1,1]]})"), kSingle).paperCorners);
}

TEST(VisionReading, MistypedKeysAreTypeErrors) {
    // Covers wrong containers, wrong element types and list entries that lack required keys, such
    // as a section without sectionIndex or name. The last case is a whole number, but 1e12 is
    // beyond the 32-bit int maximum of 2147483647, so it is refused rather than converted. Single
    // mode is used, so the stricter batch rule for fractions cannot be the cause of a throw.
    const char* cases[] = {
        R"({"sections":{}})",
        R"({"sections":[{"name":"A","questionCount":1,"choiceCount":5}]})",
        R"({"sections":[{"sectionIndex":0,"questionCount":1,"choiceCount":5}]})",
        R"({"sections":[5]})",
        R"({"detectedChoices":["A"]})",
        R"({"detectedChoices":"ABC"})",
        R"({"studentNumber":12345})",
        R"({"suspects":[{"kind":"double"}]})",
        R"({"detectedFields":{}})",
        R"({"engineNote":false})",
        R"({"paperCorners":[[0,0],[1,0],[1,1],"x"]})",
        R"({"processingMs":[1]})",
        R"({"detectedChoices":[1e12]})",
    };
    for (const char* c : cases) {
        EXPECT_THROW(parseVisionReading(parse(c), kSingle), OmrJsonTypeError) << c;
    }
}

TEST(VisionBaseName, CutsAtTheLastDotAfterTheFirstCharacter) {
    // Both slash kinds end a folder name. "sinif 9A.sheet.png" loses just ".png", ".hidden" keeps
    // its leading dot because nothing stands before it, and the dot in "dir.d" is ignored because
    // it belongs to the folder.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\sınav\\sinif 9A.sheet.png", "sinif 9A.sheet"},
        {"/tmp/a.b.jpg", "a.b"},
        {"/tmp/.hidden", ".hidden"},
        {"noext", "noext"},
        {"dir.d/file", "file"},
    };
    for (const auto& [path, base] : cases) {
        EXPECT_EQ(visionBaseName(QString::fromUtf8(path)), QString::fromUtf8(base)) << path;
    }
}
