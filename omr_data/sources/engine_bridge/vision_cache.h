#pragma once
// The folder where the engine and the on-device reader put the images they make (previews, flat
// sheets, overlays, rendered PDF pages). These are pictures of students' sheets: the folder is the
// user's own (under the per-user cache location), only its owner may enter it, and what no kept
// result refers to any more is removed.

#include "omr_domain/entities/omr_entities.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// "<per-user cache>/velumo/omr_cache" in native separators (on Linux ~/.cache/velumo/omr_cache, or
// below XDG_CACHE_HOME). Not created here; see preparePrivateCacheDir.
QString visionCacheDir();

// Creates dir (mode 0700) when missing and checks that it is safe to use: a real folder (not a
// link), owned by this user, closed to everyone else. A folder of ours that others may enter is
// closed again; one owned by somebody else is refused, since its owner could read every image and
// swap one between its writing and its reading. None when usable, otherwise the Turkish sentence.
std::optional<QString> preparePrivateCacheDir(const QString& dir);

// Removes the images in dir that none of keptPaths refers to and that are older than minimumAgeSecs
// (images of a scan still running in another window are younger). Only the names the engine and
// the readers give their images are touched. Returns how many files were removed.
int removeUnreferencedCacheFiles(const QString& dir, const QSet<QString>& keptPaths,
                                 qint64 minimumAgeSecs = 6 * 3600);

// Removes those of paths that are images in dir (named as the engine and the readers name them),
// whatever their age: the images of results that are done with (exported to a format that does
// not refer to them). Any other path, such as a scanned file itself, is never touched.
int removeCacheImages(const QString& dir, const QSet<QString>& paths);

// Every image path the results refer to (the image read, its flat sheet and its overlay): the set
// that removeUnreferencedCacheFiles must keep for them.
QSet<QString> referencedImagePaths(const QList<OmrSheetResult>& results);

// The program's upkeep of its cache folder, at start and after a folder scan: in a worker, removes
// the old images of visionCacheDir() that none of the results refers to (removeUnreferencedCacheFiles),
// so that thousands of sheets read over the weeks do not fill the disk. Nothing waits for it.
void pruneVisionCacheInBackground(const QList<OmrSheetResult>& results);
