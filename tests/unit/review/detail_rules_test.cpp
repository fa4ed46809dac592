/*
 * Checks the rules that turn a sheet result into what a detail view shows: the summary line, the
 * engine label, the identity chips and their editor, the image layers and the corner button. Tests
 * start from the result built by sheet(), change a few fields and ask the rules again. The rules
 * take the result as an argument, so a changed copy is enough to test another state.
 */
#include "app/features/detail/identity_rules.h"
#include "app/features/detail/image_inspector_rules.h"
#include "app/features/detail/sheet_detail_rules.h"

#include <gtest/gtest.h>

namespace {
OmrDetectedField field(QString kind, QString value) {
    OmrDetectedField f;
    f.kind = std::move(kind);
    f.value = std::move(value);
    return f;
}
// The gaps in this result matter to the tests: an empty student number, one blank among three
// choices, no T.C. number, and a source picture without a flat or overlay one.
OmrSheetResult sheet() {
    OmrSheetResult r;
    r.studentNumber = "";
    r.studentName = "Ali";
    r.booklet = "B";
    r.detectedChoices = {0, std::nullopt, 2};
    r.processingMs = 71;
    r.engineNote = "Velumo Mobil";
    r.imagePath = "/src.jpg";
    return r;
}
} // namespace

TEST(SheetDetailRules, SummaryEnginePillAndImageHeight) {
    OmrSheetResult r = sheet();
    // The empty student number shows as "-". Of the three choices two are set and one is not,
    // hence 2 marked and 1 blank.
    EXPECT_EQ(SheetDetailRules::summaryLine(r), QStringLiteral("No: - · Kitapçık B · 2 İşaretli · 1 Boş · 71 ms"));
    // A number that is present but empty must read like an absent one, with no TC part in the
    // line.
    r.tcKimlikNo = QString();
    EXPECT_EQ(SheetDetailRules::summaryLine(r), QStringLiteral("No: - · Kitapçık B · 2 İşaretli · 1 Boş · 71 ms"));
    r.tcKimlikNo = "123";
    r.studentNumber = "42";
    OmrSectionResult s;
    s.detectedChoices = {0, 1};
    // Once there are sections, the counts come from them: 2 × 2 = 4 marked and 0 blank. The blank
    // in the sheet's own list no longer counts.
    r.sections = {s, s};
    EXPECT_EQ(SheetDetailRules::summaryLine(r),
              QStringLiteral("No: 42 · Kitapçık B · TC: 123 · 2 Ders/Grid · 4 İşaretli · 0 Boş · 71 ms"));

    EXPECT_EQ(SheetDetailRules::enginePillLabel(r, true), QStringLiteral("Velumo Mobil"));
    EXPECT_EQ(SheetDetailRules::enginePillLabel(r, false), QStringLiteral("Mobil"));
    // The short label goes by the text of the note, so this one gives "OpenCV" just because the
    // word occurs in it.
    r.engineNote = "Fallback (OpenCV yok)";
    EXPECT_EQ(SheetDetailRules::enginePillLabel(r, false), QStringLiteral("OpenCV"));

    // The middle row is three tenths of the space, 500 × 0.3 = 150. The others would give 30 and
    // 300 and are held at 110 and 220.
    const std::pair<double, double> heights[] = {{100, 110}, {500, 150}, {1000, 220}};
    for (const auto& [available, height] : heights) {
        EXPECT_DOUBLE_EQ(SheetDetailRules::narrowImageHeight(available), height);
    }
}

TEST(IdentityRules, ChipsHighlightFieldsTheEngineRead) {
    OmrSheetResult r = sheet();
    // The fields are listed in another order than the chips, which keep their own: number, name,
    // booklet, then T.C. number.
    r.detectedFields = {field("booklet", "B"), field("studentNumber", ""), field("studentNameX", "Ali")};
    QList<IdentityRules::IdentityChip> chips = IdentityRules::chips(r);
    ASSERT_EQ(chips.size(), 3);  // no T.C. number: no chip
    EXPECT_EQ(chips[0].label, QStringLiteral("Öğrenci No"));
    EXPECT_FALSE(chips[0].highlighted);  // its field is empty
    EXPECT_FALSE(chips[1].highlighted);  // only an exact kind counts
    EXPECT_TRUE(chips[2].highlighted);
    r.tcKimlikNo = "9";
    chips = IdentityRules::chips(r);
    ASSERT_EQ(chips.size(), 4);
    EXPECT_EQ(chips[3].label, QStringLiteral("T.C. Kimlik"));
}

TEST(IdentityRules, EditorStartsFromTheResultAndSavesTrimmedValues) {
    OmrSheetResult r = sheet();
    // "-" stands for no booklet. The editor opens with an empty box for it, and saving an empty
    // box gives "-" again.
    r.booklet = "-";
    const IdentityRules::EditedSheetIdentity start = IdentityRules::editorStart(r);
    EXPECT_EQ(start.booklet, QString());
    EXPECT_EQ(start.tcKimlikNo, QString());
    struct Case { QString booklet, tc; QString savedBooklet; std::optional<QString> savedTc; };
    // Booklets are trimmed and put in capitals. The T.C. number is just trimmed, so "x1" passes
    // unchanged, and a blank one is saved as absent, not as an empty string.
    const Case cases[] = {
        {"", "", "-", std::nullopt},
        {" b ", " 123 ", "B", QString("123")},
        {"ab", "x1", "AB", QString("x1")},
        {"  ", "   ", "-", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto e = IdentityRules::edited("  7 ", " Ayşe ", c.booklet, c.tc);
        EXPECT_EQ(e.studentNumber, QStringLiteral("7"));
        EXPECT_EQ(e.studentName, QStringLiteral("Ayşe"));
        EXPECT_EQ(e.booklet, c.savedBooklet);
        EXPECT_EQ(e.tcKimlikNo, c.savedTc);
    }
}

TEST(ImageInspectorRules, LayersPathsSegmentsAndCornerButton) {
    using namespace ImageInspectorRules;
    OmrSheetResult bare = sheet();
    // With no layer requested the choice depends on the pictures present: the original here, the
    // flat one further down once it has a path.
    EXPECT_EQ(effectiveLayer(bare, std::nullopt), SheetImageLayer::original);
    // The order is flat, overlay, original, and the flag selects shorter labels. The first two are
    // disabled because this result has no such pictures.
    const QList<LayerSegment> segs = segments(bare, false);
    EXPECT_EQ(segs[0].label, QStringLiteral("Flat (Düz)"));
    EXPECT_FALSE(segs[0].enabled);
    EXPECT_FALSE(segs[1].enabled);
    EXPECT_TRUE(segs[2].enabled);
    EXPECT_EQ(segments(bare, true)[1].label, QStringLiteral("Overlay"));

    OmrSheetResult flat = bare.copyWith({.flatImagePath = QString("/flat.jpg")});
    EXPECT_EQ(effectiveLayer(flat, std::nullopt), SheetImageLayer::flat);
    // A layer without its own picture falls back to the flat one, then to the source.
    EXPECT_EQ(imagePath(flat, SheetImageLayer::overlay), QStringLiteral("/flat.jpg"));
    EXPECT_EQ(imagePath(bare, SheetImageLayer::overlay), QStringLiteral("/src.jpg"));
    EXPECT_EQ(imagePath(bare, SheetImageLayer::flat), QStringLiteral("/src.jpg"));
    // The requested layer is kept although its picture is absent; imagePath() supplies the
    // replacement.
    EXPECT_EQ(effectiveLayer(flat, SheetImageLayer::overlay), SheetImageLayer::overlay);

    // 420 itself still counts as wide.
    EXPECT_FALSE(narrowHeader(420));
    EXPECT_TRUE(narrowHeader(419.9));

    // The file check is passed in as a function, so these cases need no files on disk.
    const auto exists = [](const QString&) { return true; };
    const auto missing = [](const QString&) { return false; };
    // The file is there, but the engine note does not mention OpenCV, so the button stays
    // disabled.
    EXPECT_FALSE(cornerButton(bare, exists).enabled);
    EXPECT_EQ(cornerButton(bare, exists).tooltip, QStringLiteral("Yalnızca OpenCV ile okunan görüntü dosyalarında kullanılabilir"));
    OmrSheetResult engine = bare.copyWith({.engineNote = QString("OpenCV bubblescope"), .cornersSource = QString("manual")});
    EXPECT_TRUE(cornerButton(engine, exists).enabled);
    EXPECT_EQ(cornerButton(engine, exists).tooltip,
              QStringLiteral("Kağıt düzgün düzleşmediyse köşeleri elle ayarlayıp yeniden oku"));
    EXPECT_EQ(cornerButton(engine, exists).label, QStringLiteral("Köşeler (Manuel)"));
    EXPECT_TRUE(cornerButton(engine, exists).manual);
    // The right engine is not enough either: without the file the button is off.
    EXPECT_FALSE(cornerButton(engine, missing).enabled);
}
