/*
 * Checks computed form layouts as plain geometry, without drawing anything. Small definitions go
 * through computeFormLayout, which yields either a layout or an error text, and the tests then
 * measure bubbles, marks, grids and blocks in millimetres. The same layouts are also passed
 * through the QR text and the JSON export to see what those carry over. Section lists given as
 * text are parsed on their own, with no layout involved.
 */
#include "forms/form_layout.h"
#include "forms/form_layout_json.h"
#include "forms/section_list.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace forms;

namespace {

// The id given here reappears as t=test-form in the QR text test, so changing it means changing
// that expected string too.
FormDefinition definition(FormFamily family, int q, int c, std::vector<SectionDefinition> sections = {}) {
    return FormDefinition{"test-form", "Deneme", family, q, c, std::move(sections)};
}

// Question bubbles come first, then the identity grids column by column, so one pairwise check
// covers both groups and the gaps between them.
std::vector<Bubble> allBubbles(const FormLayout& layout) {
    std::vector<Bubble> out;
    for (const auto& q : layout.questions)
        out.insert(out.end(), q.bubbles.begin(), q.bubbles.end());
    for (const auto& g : layout.grids)
        for (const auto& column : g.bubbles)
            out.insert(out.end(), column.begin(), column.end());
    return out;
}

// Clamping the centre to the rectangle gives the rectangle's nearest point. Half a millimetre of
// clearance counts as part of the bubble: with r = 2, a centre 3 mm right of the edge is clear (3
// >= 2.5), while one 2.4 mm away overlaps. A centre inside the rectangle has distance 0 and always
// overlaps.
bool overlaps(const Bubble& b, const RectMm& r) {
    const double nx = std::clamp(b.x, r.x, r.x + r.w), ny = std::clamp(b.y, r.y, r.y + r.h);
    return std::hypot(b.x - nx, b.y - ny) < b.r + 0.5;
}

// The counts add up to 120, which must equal the q passed along with them; a different total is
// refused.
const std::vector<SectionDefinition> kTyt = {
    {"Türkçe", 40}, {"Sosyal Bilimler", 20}, {"Temel Matematik", 40}, {"Fen Bilimleri", 20}};

} // namespace

TEST(FormLayout, GeometryIsPrintableForEveryFamilyAndSize) {
    struct Case {
        FormFamily family;
        int q, c;
        std::vector<SectionDefinition> sections;
    };
    // The last two cases ask maxQuestions for the limit at that choice count, so they follow the
    // limit if it moves and test the fullest page.
    const std::vector<Case> cases = {
        {FormFamily::kttFiducial, 1, 5, {}},
        {FormFamily::kttFiducial, 20, 4, {}},
        {FormFamily::kttTiming, 45, 5, {}},
        {FormFamily::sekonicTiming, 90, 3, {}},
        {FormFamily::kttFiducial, 120, 5, kTyt},
        {FormFamily::kttTiming, maxQuestions(5), 5, {}},
        {FormFamily::sekonicTiming, maxQuestions(2), 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(familyName(c.family)) + " Q=" + std::to_string(c.q) +
                     " C=" + std::to_string(c.c));
        const auto result = computeFormLayout(definition(c.family, c.q, c.c, c.sections));
        // A refused definition has no layout, so the test must stop here before the dereference
        // below.
        ASSERT_TRUE(result.layout) << result.error;
        const auto& layout = *result.layout;
        ASSERT_EQ(layout.questions.size(), size_t(c.q));

        // Everything printed that a bubble must keep clear of is gathered in one list; the
        // orientation mark is optional and joins only when present.
        std::vector<RectMm> printed = layout.cornerMarks;
        printed.insert(printed.end(), layout.timingMarks.begin(), layout.timingMarks.end());
        printed.push_back(layout.qr);
        if (layout.orientationMark)
            printed.push_back(*layout.orientationMark);
        // The fiducial family is located by four corner marks, the other two by a track of timing
        // marks.
        if (c.family == FormFamily::kttFiducial)
            EXPECT_EQ(layout.cornerMarks.size(), 4u);
        else
            EXPECT_GE(layout.timingMarks.size(), 30u);

        const auto bubbles = allBubbles(layout);
        for (size_t i = 0; i < bubbles.size(); ++i) {
            const auto& b = bubbles[i];
            // 5 mm is the unprintable margin of ordinary office printers.
            ASSERT_GE(b.x - b.r, 5.0);
            ASSERT_LE(b.x + b.r, layout.pageWidthMm - 5.0);
            ASSERT_GE(b.y - b.r, 5.0);
            ASSERT_LE(b.y + b.r, layout.pageHeightMm - 5.0);
            for (const auto& r : printed)
                ASSERT_FALSE(overlaps(b, r)) << "bubble " << b.label << " at " << b.x << "," << b.y;
            // Starting at i + 1 visits each pair once. Two bubbles of radius 2 need centres at
            // least 4.5 mm apart, which leaves half a millimetre between their rings.
            for (size_t j = i + 1; j < bubbles.size(); ++j)
                ASSERT_GE(std::hypot(b.x - bubbles[j].x, b.y - bubbles[j].y), b.r + bubbles[j].r + 0.5)
                    << b.x << "," << b.y << " vs " << bubbles[j].x << "," << bubbles[j].y;
        }

        // Reading order: down each block, blocks left to right; every row holds C bubbles A..E.
        for (size_t i = 0; i < layout.questions.size(); ++i) {
            const auto& q = layout.questions[i];
            EXPECT_EQ(q.index, int(i));
            ASSERT_EQ(q.bubbles.size(), size_t(c.c));
            EXPECT_EQ(q.bubbles.front().label, "A");
            for (size_t k = 1; k < q.bubbles.size(); ++k)
                EXPECT_GT(q.bubbles[k].x, q.bubbles[k - 1].x);
            if (i > 0) {
                const auto& prev = layout.questions[i - 1];
                // Within a block the next question is lower; at a block change y jumps back up but
                // x grows. Either one is enough, so the check holds across both steps.
                EXPECT_TRUE(q.bubbles[0].y > prev.bubbles[0].y || q.bubbles[0].x > prev.bubbles[0].x);
            }
        }
    }
}

TEST(FormLayout, IdentityGridsHaveTheirPrintedShape) {
    const auto layout = *computeFormLayout(definition(FormFamily::kttFiducial, 40, 5)).layout;
    ASSERT_EQ(layout.grids.size(), 4u);
    // The map points into layout.grids, so the layout must outlive it and stay unchanged.
    std::map<GridKind, const IdentityGrid*> byKind;
    for (const auto& g : layout.grids)
        byKind[g.kind] = &g;
    const auto& name = *byKind.at(GridKind::studentName);
    EXPECT_EQ(name.rows, 29);
    EXPECT_EQ(name.symbols, turkishAlphabet());
    // Symbols are counted from 0 in Turkish order: A, B, C, Ç puts Ç at 3, and D, E, F, G, Ğ, H,
    // I, İ puts İ at 11.
    EXPECT_EQ(name.symbols[3], "Ç");
    EXPECT_EQ(name.symbols[11], "İ");
    for (const auto& column : name.bubbles)
        ASSERT_EQ(column.size(), 29u);
    EXPECT_EQ(byKind.at(GridKind::studentNumber)->columns, 10);
    EXPECT_EQ(byKind.at(GridKind::studentNumber)->bubbles[0].size(), 10u);
    EXPECT_EQ(byKind.at(GridKind::tcKimlikNo)->columns, 11);
    // Bubbles are indexed by column, then row: this is the last of 11 columns and its tenth row.
    EXPECT_EQ(byKind.at(GridKind::tcKimlikNo)->bubbles[10][9].label, "9");
    const auto& booklet = *byKind.at(GridKind::booklet);
    ASSERT_EQ(booklet.bubbles.size(), 1u);
    ASSERT_EQ(booklet.bubbles[0].size(), 5u);
    EXPECT_EQ(booklet.bubbles[0][4].label, "E");
}

TEST(FormLayout, SectionsStartTheirOwnBlocks) {
    const auto layout = *computeFormLayout(definition(FormFamily::kttFiducial, 120, 5, kTyt)).layout;
    ASSERT_EQ(layout.sections.size(), 4u);
    std::vector<int> first;
    for (const auto& s : layout.sections)
        first.push_back(s.firstQuestion);
    // First questions are zero-based running sums of the section sizes: 0, 0 + 40, 40 + 20, 60 +
    // 40.
    EXPECT_EQ(first, (std::vector<int>{0, 40, 60, 100}));
    // Each 40-question section takes two blocks and each 20-question section one: 2 + 1 + 2 + 1 =
    // 6.
    EXPECT_EQ(layout.blocks.size(), 6u);
    // Index 45 lies in 40 to 59, the second section.
    EXPECT_EQ(layout.questions[45].sectionIndex, 1);
    for (const auto& b : layout.blocks)
        EXPECT_LE(b.rows, 30);
    // A 40-question section is split into two balanced blocks, not 30 + 10.
    EXPECT_EQ(layout.blocks[0].rows, 20);
}

TEST(FormLayout, RefusesWhatCannotBePrinted) {
    // Each fragment ties a refusal to its own rule, so a definition turned down for another reason
    // still fails the test. The seven sections of two do add up to 14 and none is empty, which
    // leaves only the lack of room to refuse them.
    const std::vector<std::pair<FormDefinition, std::string>> cases = {
        {definition(FormFamily::kttFiducial, 0, 5), "en az 1"},
        {definition(FormFamily::kttFiducial, 20, 6), "2 ile 5"},
        {definition(FormFamily::kttFiducial, 20, 1), "2 ile 5"},
        {definition(FormFamily::kttFiducial, maxQuestions(5) + 1, 5), "en fazla"},
        {definition(FormFamily::kttFiducial, 30, 5, {{"A", 10}, {"B", 10}}), "eşit olmalı"},
        {definition(FormFamily::kttFiducial, 10, 5, {{"A", 10}, {"B", 0}}), "en az bir"},
        {definition(FormFamily::kttFiducial, 7 * 2, 5, std::vector<SectionDefinition>(7, {"S", 2})),
         "sığmıyor"},
        {FormDefinition{"kötü id", "x", FormFamily::kttFiducial, 10, 5, {}}, "Şablon kimliği"},
        {FormDefinition{"", "x", FormFamily::kttFiducial, 10, 5, {}}, "Şablon kimliği"},
    };
    for (const auto& [s, fragment] : cases) {
        const auto result = computeFormLayout(s);
        EXPECT_FALSE(result.layout);
        EXPECT_NE(result.error.find(fragment), std::string::npos) << result.error;
    }
}

TEST(FormLayout, QrTextRebuildsTheSameGeometry) {
    const auto original = definition(FormFamily::sekonicTiming, 120, 5, kTyt);
    const auto layout = *computeFormLayout(original).layout;
    // Only the section sizes are in the text, not their names or the form's title, so the geometry
    // rebuilt from it must not depend on either.
    EXPECT_EQ(layout.qrText, "VELUMO;v=1;t=test-form;f=sekonicTiming;q=120;c=5;s=40,20,40,20");
    const auto parsed = definitionFromQrText(layout.qrText);
    ASSERT_TRUE(parsed);
    const auto rebuilt = *computeFormLayout(*parsed).layout;
    ASSERT_EQ(rebuilt.questions.size(), layout.questions.size());
    for (size_t i = 0; i < layout.questions.size(); ++i)
        for (size_t k = 0; k < layout.questions[i].bubbles.size(); ++k) {
            EXPECT_DOUBLE_EQ(rebuilt.questions[i].bubbles[k].x, layout.questions[i].bubbles[k].x);
            EXPECT_DOUBLE_EQ(rebuilt.questions[i].bubbles[k].y, layout.questions[i].bubbles[k].y);
        }
    // Among these are an unknown family name and a question count that is not a number; each must
    // give no definition rather than a partly filled one.
    for (const std::string bad :
         {"", "HELLO", "VELUMO;v=1;t=x;f=nope;q=1;c=5", "VELUMO;v=1;q=abc;c=5;f=kttTiming"})
        EXPECT_FALSE(definitionFromQrText(bad)) << bad;
}

TEST(FormLayout, JsonListsEveryBubbleInMillimetres) {
    const auto layout = *computeFormLayout(definition(FormFamily::kttTiming, 25, 4)).layout;
    const auto j = layoutToJson(layout);
    EXPECT_EQ(j["format"], "velumo-form-layout");
    EXPECT_EQ(j["formFamily"], "kttTiming");
    EXPECT_EQ(j["questions"].size(), 25u);
    EXPECT_EQ(j["questions"][24]["bubbles"].size(), 4u);
    // The radius is compared with the layout's own value, so a change of bubble size does not
    // break this test.
    EXPECT_DOUBLE_EQ(j["questions"][0]["bubbles"][0]["r"].get<double>(), layout.questions[0].bubbles[0].r);
    EXPECT_EQ(j["grids"][0]["kind"], "studentName");
    EXPECT_EQ(j["grids"][0]["bubbles"][0].size(), 29u);
    EXPECT_EQ(j["qr"]["text"], layout.qrText);
    // A timing form has neither mark: the single one is written as null, the list as an empty
    // array.
    EXPECT_TRUE(j["orientationMark"].is_null());
    EXPECT_EQ(j["cornerMarks"].size(), 0u);
}

TEST(SectionList, ParsesNamesAndCounts) {
    std::string error;
    const auto ok = parseSectionList("Türkçe:40,Sosyal Bilimler:20", &error);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->size(), 2u);
    EXPECT_EQ((*ok)[1].name, "Sosyal Bilimler");
    EXPECT_EQ((*ok)[1].questionCount, 20);
    EXPECT_TRUE(parseSectionList("", &error)->empty());
    // These cover a missing colon, count or name, a zero or negative count, and "A:5x", where the
    // digits parse but the text after them must still cause a refusal.
    for (const std::string bad : {"Türkçe", "Türkçe:", ":5", "A:0", "A:5x", "A:-3"}) {
        EXPECT_FALSE(parseSectionList(bad, &error)) << bad;
        EXPECT_NE(error.find("Bölüm tanımı"), std::string::npos);
    }
}
