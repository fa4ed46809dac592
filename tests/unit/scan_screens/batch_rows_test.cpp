/*
 * Checks the rules behind the batch list: which rows pass a filter and a search, what a result
 * tile shows, and how many workers a scan gets. The rows of a scan are looked up in the stored
 * results by id first, so an edit made elsewhere decides both filtering and searching. The tile
 * tests change one result step by step to show which image path and which pill take precedence.
 */
#include "app/features/scan/batch_rows.h"

#include <gtest/gtest.h>

using namespace batch_rows;

namespace {
OmrSheetResult row(QString id, QString name, QString number, QString booklet = QStringLiteral("A"),
                   QList<SuspectStrip> strips = {}) {
    OmrSheetResult r;
    r.id = std::move(id);
    r.studentName = std::move(name);
    r.studentNumber = std::move(number);
    r.booklet = std::move(booklet);
    r.suspectStrips = std::move(strips);
    r.processingMs = 95;
    r.detectedChoices = {0, 1};
    return r;
}
// Reduces rows to their ids, so a comparison checks both the selection and its order, and a
// failure prints something short.
QStringList ids(const QList<OmrSheetResult>& rows) {
    QStringList out;
    for (const auto& r : rows) {
        out << r.id;
    }
    return out;
}
} // namespace

TEST(BatchRows, FilterAndSearchOverTheStoredVersions) {
    const QList<OmrSheetResult> rows = {
        row("a", "AYŞE YILMAZ", "10123"),
        row("b", "Burak Öz", "20456", "A", {SuspectStrip{.questionIndex = 2, .kind = SuspectKind::doubleMark}}),
        row("c", "Cem 123", "30001", "-"), // missing booklet counts as suspect
        row("d", "Deniz", "40000"),
    };
    // "d" was resolved elsewhere: its stored version now has an open strip.
    const QList<OmrSheetResult> stored = {
        row("d", "Deniz Kaya", "40000", "A", {SuspectStrip{.questionIndex = 0}}),
    };
    // The filter and the search must both match: "burak" finds b, but under ok nothing is left
    // because b has an open strip. The query " 123 " is trimmed and then hits the number 10123 of
    // a and the name "Cem 123" of c.
    const struct {
        BatchFilter filter;
        QString query;
        QStringList expected;
    } cases[] = {
        {BatchFilter::all, QString(), {"a", "b", "c", "d"}},
        {BatchFilter::ok, QString(), {"a"}},
        {BatchFilter::suspect, QString(), {"b", "c", "d"}},
        {BatchFilter::all, QStringLiteral(" 123 "), {"a", "c"}},
        {BatchFilter::all, QStringLiteral("ayşe"), {"a"}},
        {BatchFilter::all, QStringLiteral("yılmaz"), {"a"}}, // typed the Turkish way
        {BatchFilter::all, QStringLiteral("Yilmaz"), {"a"}}, // typed without Turkish letters
        {BatchFilter::all, QStringLiteral("öZ"), {"b"}},
        {BatchFilter::all, QStringLiteral("BURAK"), {"b"}},
        {BatchFilter::all, QStringLiteral("kaya"), {"d"}},
        {BatchFilter::ok, QStringLiteral("burak"), {}},
    };
    // Searching treats the dotted and dotless i as one letter. Plain lower-casing would not, and
    // "yılmaz" or "Yilmaz" could then miss "YILMAZ".
    for (const auto& c : cases) {
        EXPECT_EQ(ids(filteredRows(rows, stored, c.filter, c.query)), c.expected) << c.query.toStdString();
    }
}

TEST(BatchRows, TileImageThumbnailAndPill) {
    const struct {
        QString path;
        bool thumbnail;
    } files[] = {{"x.JPG", true}, {"x.jpeg", true}, {"x.png", true}, {"x.webp", true}, {"x.tif", false}, {"x.pdf", false}, {"", false}};
    // The suffix is compared without regard to case. TIFF and PDF files get no thumbnail, nor does
    // an empty path.
    for (const auto& f : files) {
        EXPECT_EQ(showsThumbnail(f.path), f.thumbnail) << f.path.toStdString();
    }

    // The map leads from result id to the scanned file and serves as long as the result has no
    // flat image.
    QHash<QString, QString> sources{{"a", "/scans/a.tiff"}};
    OmrSheetResult plain = row("a", "Ali", "1");
    EXPECT_EQ(tileImagePath(plain, sources), QStringLiteral("/scans/a.tiff"));
    QVariantMap tile = resultTile(plain, sources);
    EXPECT_FALSE(tile["thumbnail"].toBool());
    EXPECT_EQ(tile["pillLabel"].toString(), QStringLiteral("95 ms ✓"));
    EXPECT_EQ(tile["pillAction"].toString(), QString());

    // The flat image now wins over the source: the .tiff in the map is unchanged, yet the tile has
    // a thumbnail.
    plain.flatImagePath = QStringLiteral("/cache/flat.jpg");
    EXPECT_TRUE(resultTile(plain, sources)["thumbnail"].toBool());

    // The pill borrows its text from missingIdentityLabel(), so the two cannot drift apart, and
    // its action leads to the detail view.
    const OmrSheetResult missing = row("m", "Mert", "?", "-");
    tile = resultTile(missing, sources);
    EXPECT_EQ(tile["pillLabel"].toString(), missing.missingIdentityLabel().value_or(QString()));
    EXPECT_EQ(tile["pillAction"].toString(), QStringLiteral("detail"));

    // An open strip wins over missing identity; resolved strips do not count.
    const OmrSheetResult suspect =
        row("s", "Su", "?", "-",
            {SuspectStrip{.questionIndex = 3, .resolved = true}, SuspectStrip{.questionIndex = 8, .kind = SuspectKind::faintSecond}});
    tile = resultTile(suspect, sources);
    EXPECT_EQ(tile["pillLabel"].toString(), QStringLiteral("Şüpheli Çift İşaret (Soru 9)"));
    EXPECT_EQ(tile["pillAction"].toString(), QStringLiteral("resolve"));

    // The count is held between 2 and 8: 1 is raised to 2, 6 passes unchanged and 64 is cut to 8.
    EXPECT_EQ(workerCount(1), 2);
    EXPECT_EQ(workerCount(6), 6);
    EXPECT_EQ(workerCount(64), 8);
}
