/*
 * Turns scan results into what the folder scan list shows, without keeping state between calls.
 * searchKey normalises the query and the fields it is compared with, so filteredRows matches both
 * in the same form, after swapping each row for the stored result with its id. resultTile and
 * failureTile build maps with the same keys, so one list can show both kinds and tell them apart
 * by "failed".
 */
#include "batch_rows.h"

#include "design_system/components/pill_tone.h"
#include "scan_texts.h"

#include <QLocale>
#include <algorithm>

namespace batch_rows {

QString searchKey(const QString& text) {
    // Turkish names are printed and typed in capitals as often as not: "YILDIZ" must find "Yıldız"
    // and "yildiz". Lower-cased the Turkish way (I → ı, İ → i), then ı and i count as one letter.
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // Trimming makes a query of spaces an empty key, which filteredRows takes as no search at all.
    // "YILDIZ" becomes "yıldız" here and "yildiz" after the replacement.
    QString key = turkish.toLower(text.trimmed());
    key.replace(QChar(0x0131), u'i');
    return key;
}

QList<OmrSheetResult> filteredRows(const QList<OmrSheetResult>& rows, const QList<OmrSheetResult>& stored,
                                   BatchFilter filter, const QString& searchText) {
    const QString query = searchKey(searchText);
    QHash<QString, qsizetype> storedIndex;
    // Walked from the back because insert overwrites: with ids a, b, a the entry for a is first 2,
    // then 0.
    for (qsizetype i = stored.size() - 1; i >= 0; --i) {
        storedIndex.insert(stored[i].id, i); // the first result with an id wins
    }
    QList<OmrSheetResult> out;
    for (const OmrSheetResult& row : rows) {
        const auto found = storedIndex.constFind(row.id);
        // The filter and the query both look at this version, so a row whose suspects were
        // resolved in the store moves from the suspect filter to the ok one.
        const OmrSheetResult& current = found == storedIndex.constEnd() ? row : stored[*found];
        const bool matchesFilter = filter == BatchFilter::all || (filter == BatchFilter::ok && !current.hasSuspects()) ||
                                   (filter == BatchFilter::suspect && current.hasSuspects());
        const bool matchesQuery = query.isEmpty() || searchKey(current.studentName).contains(query) ||
                                  searchKey(current.studentNumber).contains(query);
        if (matchesFilter && matchesQuery) {
            out.append(current);
        }
    }
    return out;
}

QString tileImagePath(const OmrSheetResult& result, const QHash<QString, QString>& sourcePaths) {
    // A flat image path that is set but empty counts as none. An id without a source path gives an
    // empty string.
    if (result.flatImagePath && !result.flatImagePath->isEmpty()) {
        return *result.flatImagePath;
    }
    return sourcePaths.value(result.id);
}

bool showsThumbnail(const QString& imagePath) {
    const QString lower = imagePath.toLower();
    return lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")) ||
           lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".webp"));
}

QVariantMap resultTile(const OmrSheetResult& result, const QHash<QString, QString>& sourcePaths) {
    QString pillLabel;
    PillTone tone = PillTone::ok;
    QString action;
    const QList<SuspectStrip> open = result.openSuspectStrips();
    // Open strips come before a missing identity, so a sheet with both shows the strip and offers
    // "resolve". Only the first strip is named, and its index counts from zero: questionIndex 4
    // reads "Soru 5".
    if (!open.isEmpty()) {
        pillLabel = QStringLiteral("%1 (Soru %2)").arg(open.first().kindLabel()).arg(open.first().questionIndex + 1);
        tone = PillTone::warn;
        action = QStringLiteral("resolve");
    } else if (result.isMissingBooklet() || result.isMissingStudentNumber()) {
        pillLabel = result.missingIdentityLabel().value_or(QString());
        tone = PillTone::warn;
        action = QStringLiteral("detail");
    } else {
        pillLabel = QStringLiteral("%1 ms ✓").arg(result.processingMs);
    }
    const QString image = tileImagePath(result, sourcePaths);
    return {{QStringLiteral("id"), result.id},
            {QStringLiteral("title"), result.studentName},
            {QStringLiteral("subtitle"), scan_texts::batchSubtitle(result)},
            {QStringLiteral("imagePath"), image},
            {QStringLiteral("thumbnail"), showsThumbnail(image)},
            {QStringLiteral("pillLabel"), pillLabel},
            {QStringLiteral("pillTone"), static_cast<int>(tone)},
            {QStringLiteral("pillAction"), action},
            {QStringLiteral("failed"), false}};
}

QVariantMap failureTile(const QString& fileName, const QString& message) {
    return {{QStringLiteral("id"), QString()},
            {QStringLiteral("title"), fileName},
            {QStringLiteral("subtitle"), message},
            {QStringLiteral("imagePath"), QString()},
            {QStringLiteral("thumbnail"), false},
            {QStringLiteral("pillLabel"), QStringLiteral("Okunamadı")},
            {QStringLiteral("pillTone"), static_cast<int>(PillTone::warn)},
            {QStringLiteral("pillAction"), QString()},
            {QStringLiteral("failed"), true}};
}

int workerCount(int processors) {
    // One processor still gives 2 and sixteen give 8.
    return std::clamp(processors, 2, 8);
}

} // namespace batch_rows
