/*
 * Moves a result's images into the session folder and rewrites the result's paths to match. adopt
 * records the moves it made, which undo can reverse, and dropReplaced deletes the held files that
 * a newer version of a result no longer names.
 */
#include "app/session/session_image_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

QList<QString> pathsOf(const OmrSheetResult& result) {
    QList<QString> paths{result.imagePath};
    if (result.flatImagePath) {
        paths.append(*result.flatImagePath);
    }
    if (result.overlayImagePath) {
        paths.append(*result.overlayImagePath);
    }
    return paths;
}

} // namespace

bool SessionImageFolder::holds(const QString& path) const {
    // Matches files directly in the folder; one in a subfolder does not count as held.
    return !path.isEmpty() && folderOf(path) == QFileInfo(m_folder).absoluteFilePath();
}

bool SessionImageFolder::moveIn(QString& path, QList<SessionImageMove>& moves) const {
    if (path.isEmpty() || holds(path) || !QFileInfo(path).isFile()) {
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        return false;
    }
    const QFileInfo source(path);
    QString target = QDir(m_folder).filePath(source.fileName());
    // Finds a free name instead of overwriting: with scan.png and scan-2.png present, the file
    // becomes scan-3.png.
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = QDir(m_folder).filePath(
            QStringLiteral("%1-%2.%3").arg(source.completeBaseName()).arg(n).arg(source.suffix()));
    }
    // QFile::rename copies and removes when the cache lies on another file system.
    if (!QFile::rename(path, target)) {
        return false;
    }
    // Recorded before path is overwritten, since undo needs the old place.
    moves.append({path, target});
    path = target;
    return true;
}

QList<SessionImageMove> SessionImageFolder::adopt(OmrSheetResult& result) const {
    QList<SessionImageMove> moves;
    // The folders are noted before any move, because moveIn rewrites the paths they are compared
    // by.
    const QString flatFolder = result.flatImagePath ? folderOf(*result.flatImagePath) : QString();
    const QString overlayFolder = result.overlayImagePath ? folderOf(*result.overlayImagePath) : QString();
    const QString sourceFolder = result.imagePath.isEmpty() ? QString() : folderOf(result.imagePath);
    // A source beside the flat or overlay image counts as a working copy and moves too. A photo in
    // /photos with its flat image in /cache stays where it is.
    const bool sourceIsCacheCopy =
        !sourceFolder.isEmpty() && (sourceFolder == flatFolder || sourceFolder == overlayFolder);

    if (result.flatImagePath) {
        moveIn(*result.flatImagePath, moves);
    }
    if (result.overlayImagePath) {
        moveIn(*result.overlayImagePath, moves);
    }
    if (sourceIsCacheCopy) {
        moveIn(result.imagePath, moves);
    }
    return moves;
}

// Puts the files back but leaves the result's paths alone, so they still name the session folder.
void SessionImageFolder::undo(const QList<SessionImageMove>& moves) {
    for (const SessionImageMove& move : moves) {
        QFile::rename(move.to, move.from);
    }
}

void SessionImageFolder::dropReplaced(const OmrSheetResult& before, const OmrSheetResult& after) const {
    const QList<QString> kept = pathsOf(after);
    for (const QString& path : pathsOf(before)) {
        // Files outside the folder are spared, as are those the new result still uses.
        if (holds(path) && !kept.contains(path)) {
            QFile::remove(path);
        }
    }
}
