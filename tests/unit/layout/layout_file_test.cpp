// Both layout formats as the engine parses them: what a small template or layout JSON becomes, and
// the Turkish message for every kind of bad file.

#include "bubblescope/layout/layout.h"
#include "bubblescope/layout/omrchecker_template.h"
#include "forms/form_layout.h"
#include "forms/form_layout_json.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace bubblescope;

namespace {

// Returns the parsed layout. A parse error is recorded as a test failure and gives an empty
// layout, so the caller carries on with its own checks instead of hitting a std::get that throws.
SheetLayout parsed(const std::string& text, const std::string& folder = "/forms") {
    auto result = parseLayout(text, folder);
    if (auto* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<SheetLayout>(result);
}

// Finds the first field with this label in any block, or nullptr. The pointer refers into the
// layout that was passed in, so that layout must outlive it and must not be a temporary.
const LayoutField* field(const SheetLayout& layout, const std::string& label) {
    for (const auto& block : layout.blocks) {
        for (const auto& f : block.fields) {
            if (f.label == label) {
                return &f;
            }
        }
    }
    return nullptr;
}

// An OMRChecker template with an answer block, a roll number joined from a letter column and digit
// columns, and the two page finders.
const char* kTemplate = R"({
  "pageDimensions": [1000, 800], "bubbleDimensions": [20, 30],
  "customLabels": {"Roll": ["Medium", "roll1..2"]},
  "fieldBlocks": {
    "Medium": {"bubbleValues": ["E", "H"], "direction": "vertical", "origin": [50, 60],
               "bubblesGap": 40, "labelsGap": 0, "fieldLabels": ["Medium"]},
    "RollNo": {"fieldType": "QTYPE_INT", "origin": [100, 60], "bubblesGap": 35, "labelsGap": 45,
               "fieldLabels": ["roll1..2"]},
    "Answers": {"fieldType": "QTYPE_MCQ4", "origin": [400, 100], "bubblesGap": 50, "labelsGap": 40,
                "fieldLabels": ["q3..5"]},
    "Wide": {"fieldType": "QTYPE_MCQ5", "origin": [400, 500], "bubblesGap": 50, "labelsGap": 40,
             "bubbleDimensions": [10, 10], "fieldLabels": ["q1", "q2"]}
  },
  "preProcessors": [{"name": "CropPage", "options": {"morphKernel": [10, 10]}},
                    {"name": "CropOnMarkers", "options": {"relativePath": "marker.jpg", "sheetToMarkerWidthRatio": 17}}]
})";

} // namespace

TEST(OmrCheckerTemplate, BlocksBecomeFieldsAtTheirPrintedPlaces) {
    const SheetLayout layout = parsed(kTemplate);
    EXPECT_EQ(layout.format, "omrchecker-template");
    EXPECT_EQ(layout.page, cv::Size2f(1000, 800));
    EXPECT_TRUE(layout.findPaper);
    ASSERT_TRUE(layout.markers);
    // The marker picture's relative path is resolved against the folder given to the parser.
    EXPECT_EQ(layout.markers->imagePath, (std::filesystem::path("/forms") / "marker.jpg").string());
    EXPECT_DOUBLE_EQ(layout.markers->sheetToMarker, 17);
    // Questions are counted over all blocks: q3 to q5 from one and q1 and q2 from another. The
    // roll number and Medium fields do not count.
    EXPECT_EQ(layout.questionCount(), 5);
    // The widest question block decides: one block has four choices, the other five.
    EXPECT_EQ(layout.choiceCount(), 5);

    // Horizontal: the bubbles of one answer along bubblesGap, the answers down labelsGap; centres are
    // the box's origin plus half its size.
    const LayoutField* q4 = field(layout, "q4");
    ASSERT_NE(q4, nullptr);
    // The block starts at (400, 100) with 20 x 30 bubbles. q4 is its second label, so the first
    // centre is x = 400 + 10 = 410 and y = 100 + 40 + 15 = 155. The fourth bubble lies three gaps
    // of 50 further right, at 560.
    EXPECT_EQ(q4->question, 4);
    ASSERT_EQ(q4->bubbles.size(), 4u);
    EXPECT_EQ(q4->bubbles[0].centre, cv::Point2f(410, 155));
    EXPECT_EQ(q4->bubbles[3].centre, cv::Point2f(560, 155));
    EXPECT_EQ(q4->bubbles[3].value, "D");
    // A block's own bubble size wins over the template's.
    const LayoutField* q2 = field(layout, "q2");
    ASSERT_NE(q2, nullptr);
    // Fifth bubble of the second label, with the block's own 10 x 10 size: x = 400 + 4 * 50 + 5 =
    // 605 and y = 500 + 40 + 5 = 545. The template's 20 x 30 would give 610 and 555.
    EXPECT_EQ(q2->bubbles[4].centre, cv::Point2f(605, 545));
    EXPECT_EQ(q2->bubbles[4].size, cv::Size2f(10, 10));

    // Vertical: digits down bubblesGap, the columns across labelsGap.
    const LayoutField* roll2 = field(layout, "roll2");
    ASSERT_NE(roll2, nullptr);
    // A field that is not a question has question number 0.
    EXPECT_EQ(roll2->question, 0);
    ASSERT_EQ(roll2->bubbles.size(), 10u);
    // roll2 is the second column: x = 100 + 45 + 10 = 155. Digit 9 is the tenth bubble down, at y
    // = 60 + 315 + 15 = 390.
    EXPECT_EQ(roll2->bubbles[9].centre, cv::Point2f(155, 60 + 9 * 35 + 15));
    EXPECT_EQ(roll2->bubbles[9].value, "9");
    const LayoutField* medium = field(layout, "Medium");
    ASSERT_NE(medium, nullptr);
    EXPECT_EQ(medium->bubbles[1].value, "H");

    // The custom label joins the letter column and the digits into the student number.
    ASSERT_EQ(layout.identities.size(), 1u);
    EXPECT_EQ(layout.identities[0].kind, identity::IdentityKind::studentNumber);
    // The range roll1..2 is expanded inside the custom label too, and the order matters because it
    // is the order in which the characters are joined.
    EXPECT_EQ(layout.identities[0].fieldLabels, (std::vector<std::string>{"Medium", "roll1", "roll2"}));
}

TEST(OmrCheckerTemplate, WithoutCropPageThePageIsTheFrame) {
    const SheetLayout layout = parsed(R"({"pageDimensions": [300, 400], "bubbleDimensions": [25, 25],
        "fieldBlocks": {"B": {"fieldType": "QTYPE_MCQ5", "origin": [65, 60], "fieldLabels": ["q1..5"],
                              "labelsGap": 52, "bubblesGap": 41}}})");
    // Without preprocessors there is neither a paper search nor a marker search, and without
    // custom labels no identity is formed.
    EXPECT_FALSE(layout.findPaper);
    EXPECT_FALSE(layout.markers);
    EXPECT_TRUE(layout.identities.empty());
}

TEST(OmrCheckerTemplate, LabelRanges) {
    EXPECT_EQ(expandFieldLabel("q1..3"), (std::vector<std::string>{"q1", "q2", "q3"}));
    EXPECT_EQ(expandFieldLabel("roll"), (std::vector<std::string>{"roll"}));
    // Both ends of a range are included, so equal ends give one label.
    EXPECT_EQ(expandFieldLabel("q7..7"), (std::vector<std::string>{"q7"}));
    // An empty list marks a range that cannot be used. The second case is refused for its size
    // rather than expanded into almost a hundred million strings.
    EXPECT_TRUE(expandFieldLabel("q5..1").empty());
    EXPECT_TRUE(expandFieldLabel("q1..99999999").empty());
}

TEST(VelumoLayout, OurFormsLayoutJsonGivesEveryBubbleAndIdentityGrid) {
    // Computes a real form, writes it as JSON and parses that text, so the form writer and the
    // layout parser are held to the same format.
    forms::FormDefinition definition;
    definition.templateId = "t30";
    definition.family = forms::FormFamily::kttFiducial;
    definition.questionCount = 30;
    definition.choiceCount = 4;
    const forms::LayoutResult form = forms::computeFormLayout(definition);
    ASSERT_TRUE(form.layout) << form.error;
    const SheetLayout layout = parsed(forms::layoutToJson(*form.layout).dump());
    EXPECT_EQ(layout.format, "velumo-form-layout");
    // The page is measured in millimetres here, A4 upright, and not in pixels as in a template.
    EXPECT_EQ(layout.page, cv::Size2f(210, 297));
    EXPECT_EQ(layout.questionCount(), 30);
    EXPECT_EQ(layout.choiceCount(), 4);
    const LayoutField* q17 = field(layout, "q17");
    ASSERT_NE(q17, nullptr);
    // Labels start at 1 and array positions at 0, so q17 is questions[16], and bubbles[2] is the
    // third choice, C.
    const forms::Bubble& printed = form.layout->questions[16].bubbles[2];
    // A small tolerance, because the positions pass through JSON text and single-precision points
    // on the way.
    EXPECT_NEAR(q17->bubbles[2].centre.x, printed.x, 1e-3);
    EXPECT_NEAR(q17->bubbles[2].centre.y, printed.y, 1e-3);
    // The form stores a radius while the layout stores the full width, hence the factor of two.
    EXPECT_NEAR(q17->bubbles[2].size.width, 2 * printed.r, 1e-3);
    EXPECT_EQ(q17->bubbles[2].value, "C");
    // One identity value per printed grid, its columns in order.
    std::vector<identity::IdentityKind> kinds;
    for (const auto& id : layout.identities) {
        kinds.push_back(id.kind);
    }
    // Every printed grid must give one identity, so a grid that was dropped or split changes the
    // count.
    EXPECT_EQ(kinds.size(), form.layout->grids.size());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), identity::IdentityKind::studentNumber), kinds.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), identity::IdentityKind::booklet), kinds.end());
}

TEST(LayoutFile, BadFilesGiveTurkishMessages) {
    // Left without its outer braces so that each case can append its own members and close the
    // object.
    const std::string velumoHead =
        R"("format": "velumo-form-layout", "units": "mm", "page": {"width": 210, "height": 297})";
    struct Case {
        const char* name;
        std::string text;
        // Only a fragment of the message, so the wording around it can change. It must still be
        // specific enough to tell one failure from another.
        const char* message;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{ this is not", "geçerli bir JSON değil"},
        {"a JSON list", "[1, 2]", "biçimi tanınmadı"},
        {"neither format", R"({"questions": []})", "biçimi tanınmadı"},
        {"no blocks", R"({"pageDimensions": [300, 400], "bubbleDimensions": [25, 25], "fieldBlocks": {}})",
         "alan bloğu"},
        {"no page size",
         R"({"pageDimensions": [0, 400], "bubbleDimensions": [25, 25], "fieldBlocks": {"B": {}}})",
         "pageDimensions"},
        {"unknown field type",
         R"({"pageDimensions": [300, 400], "bubbleDimensions": [25, 25], "fieldBlocks": {"B": {"fieldType": "QTYPE_X",
            "origin": [10, 10], "bubblesGap": 30, "labelsGap": 30, "fieldLabels": ["q1"]}}})",
         "bilinmeyen alan türü"},
        {"no origin",
         R"({"pageDimensions": [300, 400], "bubbleDimensions": [25, 25], "fieldBlocks": {"B": {"fieldType": "QTYPE_MCQ4",
            "bubblesGap": 30, "labelsGap": 30, "fieldLabels": ["q1"]}}})",
         "origin"},
        {"a backwards range",
         R"({"pageDimensions": [300, 400], "bubbleDimensions": [25, 25], "fieldBlocks": {"B": {"fieldType": "QTYPE_MCQ4",
            "origin": [10, 10], "bubblesGap": 30, "labelsGap": 30, "fieldLabels": ["q5..1"]}}})",
         "geçersiz alan aralığı"},
        {"a block off the page",
         R"({"pageDimensions": [300, 400], "bubbleDimensions": [25, 25], "fieldBlocks": {"Far": {"fieldType": "QTYPE_MCQ4",
            "origin": [250, 10], "bubblesGap": 30, "labelsGap": 30, "fieldLabels": ["q1"]}}})",
         "\"Far\" bloğu sayfanın dışına taşıyor"},
        {"a question twice",
         R"({"pageDimensions": [300, 400], "bubbleDimensions": [25, 25], "fieldBlocks": {
            "A": {"fieldType": "QTYPE_MCQ4", "origin": [10, 10], "bubblesGap": 30, "labelsGap": 30, "fieldLabels": ["q1..2"]},
            "B": {"fieldType": "QTYPE_MCQ4", "origin": [10, 200], "bubblesGap": 30, "labelsGap": 30, "fieldLabels": ["q2"]}}})",
         "aynı soru iki kez"},
        {"a gap of the wrong type",
         R"({"pageDimensions": [300, 400], "bubbleDimensions": [25, 25], "fieldBlocks": {"B": {"fieldType": "QTYPE_MCQ4",
            "origin": [10, 10], "bubblesGap": "30", "labelsGap": 30, "fieldLabels": ["q1"]}}})",
         "bubblesGap"},
        {"ranges past any form",
         [] {
             // Builds 60 blocks of 999 labels with ten digits each, 599,400 bubbles in all. With
             // gaps of 0.1 a block spans only about 100 units of a 3000-unit page, so the text is
             // refused for its number of bubbles and not for leaving the page.
             std::string blocks;
             for (int b = 0; b < 60; ++b) {
                 // The comma goes before every block but the first; a leading one would make the
                 // text invalid JSON and bring up a different message.
                 blocks += (b ? "," : "") + std::string("\"B") + std::to_string(b) +
                           R"(": {"fieldType": "QTYPE_INT", "origin": [1, 1], "bubblesGap": 0.1, "labelsGap": 0.1,
                              "fieldLabels": ["r)" + std::to_string(b) + "_1..999\"]}";
             }
             return R"({"pageDimensions": [3000, 3000], "bubbleDimensions": [2, 2], "fieldBlocks": {)" + blocks + "}}";
         }(),
         "çok fazla baloncuk"},
        {"markers without a picture",
         R"({"pageDimensions": [300, 400], "bubbleDimensions": [25, 25], "preProcessors": [{"name": "CropOnMarkers",
            "options": {}}], "fieldBlocks": {"B": {"fieldType": "QTYPE_MCQ4", "origin": [10, 10], "bubblesGap": 30,
            "labelsGap": 30, "fieldLabels": ["q1"]}}})",
         "relativePath"},
        {"our layout in pixels",
         R"({"format": "velumo-form-layout", "units": "px", "page": {"width": 210, "height": 297},
            "questions": []})",
         "milimetre"},
        {"our layout without questions", "{" + velumoHead + "}", "questions"},
        {"our layout with a broken bubble",
         "{" + velumoHead + R"(, "questions": [{"index": 0, "bubbles": [{"x": 10, "y": 10}]}]})",
         "baloncuğu geçersiz"},
        {"our layout, nothing to read", "{" + velumoHead + R"(, "questions": []})",
         "okunacak soru ya da alan yok"},
        {"our layout, a grid without bubbles",
         "{" + velumoHead + R"(, "questions": [], "grids": [{"kind": "booklet", "bubbles": []}]})",
         "\"booklet\" bloğunda baloncuk yok"},
        {"our layout, an unknown grid",
         "{" + velumoHead + R"(, "questions": [], "grids": [{"kind": "shoeSize", "bubbles": []}]})",
         "bilinmeyen kimlik alanı"},
    };
    for (const auto& c : cases) {
        // The same parser takes both formats, so one loop covers the template cases and the form
        // layout cases.
        const auto result = parseLayout(c.text, "/forms");
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.name;
        EXPECT_NE(std::get<std::string>(result).find(c.message), std::string::npos)
            << c.name << ": " << std::get<std::string>(result);
    }
}

TEST(LayoutFile, FilesThatCannotBeReadNameThemselves) {
    const auto dir = std::filesystem::temp_directory_path() / ("layout_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A missing file and a folder get messages of their own, both given before any JSON is parsed.
    const auto missing = loadLayoutFile((dir / "none.json").string());
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_NE(std::get<std::string>(missing).find("bulunamadı"), std::string::npos);
    const auto folder = loadLayoutFile(dir.string());
    ASSERT_TRUE(std::holds_alternative<std::string>(folder));
    EXPECT_NE(std::get<std::string>(folder).find("bir dosya değil"), std::string::npos);
    const auto bad = dir / "bad.json";
    // The temporary stream is destroyed at the end of this statement, so the text is written and
    // the file closed before it is loaded. An empty object is valid JSON but matches neither
    // format.
    std::ofstream(bad) << "{}";
    const auto unknown = loadLayoutFile(bad.string());
    ASSERT_TRUE(std::holds_alternative<std::string>(unknown));
    // parseLayout receives only the text and a folder, so the loader has to add the file's path to
    // the message.
    EXPECT_NE(std::get<std::string>(unknown).find(bad.string()), std::string::npos);
    std::filesystem::remove_all(dir);
}
