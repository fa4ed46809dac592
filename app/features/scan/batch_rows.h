#pragma once
// The folder scan screen's list: which rows a filter and a search keep, and what each tile shows.

#include "omr_domain/entities/omr_entities.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

enum class BatchFilter { all, ok, suspect };

namespace batch_rows {

// The text a search compares: trimmed, lower-cased the Turkish way, dotted and dotless i alike.
QString searchKey(const QString& text);

// Each row replaced by the stored result with its id (edits and resolutions made elsewhere show),
// then kept when the filter matches and, for a non-empty query, when the name's or the number's
// search key contains the query's.
QList<OmrSheetResult> filteredRows(const QList<OmrSheetResult>& rows, const QList<OmrSheetResult>& stored,
                                   BatchFilter filter, const QString& searchText);

// The tile's image: the flat image, else the source file.
QString tileImagePath(const OmrSheetResult& result, const QHash<QString, QString>& sourcePaths);
// A thumbnail is drawn for ".jpg", ".jpeg", ".png" and ".webp" (any case); other files get a badge.
bool showsThumbnail(const QString& imagePath);

// {id, title, subtitle, imagePath, thumbnail, pillLabel, pillTone, pillAction ("resolve", "detail"
// or ""), failed: false}.
QVariantMap resultTile(const OmrSheetResult& result, const QHash<QString, QString>& sourcePaths);
// A file the scanner could not read: {id: "", title: file name, subtitle: its message, failed: true,
// pillLabel "Okunamadı" in warn}.
QVariantMap failureTile(const QString& fileName, const QString& message);

// The number of background workers shown: the processors, clamped to 2 .. 8.
int workerCount(int processors);

} // namespace batch_rows
