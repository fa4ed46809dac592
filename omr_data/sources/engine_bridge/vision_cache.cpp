/*
 * Chooses the image cache folder, makes it private and deletes images from it.
 * preparePrivateCacheDir must succeed before anything is written there. There are two ways to
 * clean up: one lists the folder and spares kept or recent images, the other starts from given
 * paths and ignores age. Both go through the same file name test and compare cleaned absolute
 * paths.
 */
#include "omr_data/sources/engine_bridge/vision_cache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The names the engine (bubblescope_src_/_flat_/_overlay_), the on-device reader (mob_src_/_flat_/
// _overlay_) and the folder scan (pdf_page_) give their images.
bool isCacheImageName(const QString& name) {
    // Both removal functions rely on this test. An image written under a new prefix would stay in
    // the folder for good until that prefix is added here.
    return name.startsWith(QStringLiteral("bubblescope_")) || name.startsWith(QStringLiteral("mob_")) ||
           name.startsWith(QStringLiteral("pdf_page_"));
}

} // namespace

QString visionCacheDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return shown(QDir(base.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : base)
                     .filePath(QStringLiteral("velumo/omr_cache")));
}

std::optional<QString> preparePrivateCacheDir(const QString& dir) {
    const QString unusable = QStringLiteral("Önbellek klasörü kullanılamıyor: %1 (%2)");
    if (dir.isEmpty()) {
        return unusable.arg(shown(dir), QStringLiteral("klasör belirtilmedi"));
    }
    const QFileInfo info(dir);
    // exists() follows links, so a dangling link counts as missing. The isSymLink test keeps it
    // from being treated as a folder to create.
    if (!info.exists() && !info.isSymLink()) {
        const QString parent = QFileInfo(QDir::cleanPath(info.absoluteFilePath())).path();
        // Only the last folder gets the owner-only mode; missing parents are made with the default
        // permissions.
        if (!QDir().mkpath(parent) || !QDir().mkdir(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            // Another process may have made it in the meantime; it is checked below like any other.
            if (!QFileInfo(dir).isDir()) {
                return unusable.arg(shown(dir), QStringLiteral("oluşturulamadı"));
            }
        }
    }
#ifdef Q_OS_UNIX
    struct stat status {};
    // lstat describes the link itself where stat would describe its target, so a link to a folder
    // fails the S_ISDIR test below.
    if (::lstat(QFile::encodeName(dir).constData(), &status) != 0) {
        return unusable.arg(shown(dir), QStringLiteral("okunamadı"));
    }
    if (!S_ISDIR(status.st_mode)) {
        return unusable.arg(shown(dir), QStringLiteral("bir klasör değil ya da bir bağlantı"));
    }
    if (status.st_uid != ::geteuid()) {
        return unusable.arg(shown(dir), QStringLiteral("başka bir kullanıcıya ait"));
    }
    // The mask 077 covers the group and other bits. Mode 0755 leaves 055 and is changed to 0700;
    // mode 0700 leaves 0 and needs no chmod.
    if ((status.st_mode & 077) != 0 && ::chmod(QFile::encodeName(dir).constData(), 0700) != 0) {
        return unusable.arg(shown(dir), QStringLiteral("başkalarına açık ve kapatılamadı"));
    }
#else
    if (!info.isDir()) {
        return unusable.arg(shown(dir), QStringLiteral("bir klasör değil"));
    }
#endif
    return std::nullopt;
}

int removeUnreferencedCacheFiles(const QString& dir, const QSet<QString>& keptPaths, qint64 minimumAgeSecs) {
    QSet<QString> kept;
    for (const QString& path : keptPaths) {
        if (!path.isEmpty()) {
            kept.insert(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        }
    }
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-minimumAgeSecs);
    int removed = 0;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        // A file modified exactly at the cutoff is old enough to go. With the default of 21,600
        // seconds, an image written five hours ago stays even if nothing refers to it.
        if (!isCacheImageName(entry.fileName()) || entry.lastModified().toUTC() > cutoff ||
            kept.contains(QDir::cleanPath(entry.absoluteFilePath()))) {
            continue;
        }
        // A file that cannot be removed is not counted and stays for a later run.
        removed += QFile::remove(entry.absoluteFilePath()) ? 1 : 0;
    }
    return removed;
}

int removeCacheImages(const QString& dir, const QSet<QString>& paths) {
    const QString folder = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    int removed = 0;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        // The parent must be the folder itself, so images in subfolders are left alone. isFile()
        // follows links, hence the separate link test.
        if (path.isEmpty() || QDir::cleanPath(file.absolutePath()) != folder || !isCacheImageName(file.fileName()) ||
            file.isSymLink() || !file.isFile()) {
            continue;
        }
        removed += QFile::remove(file.absoluteFilePath()) ? 1 : 0;
    }
    return removed;
}

QSet<QString> referencedImagePaths(const QList<OmrSheetResult>& results) {
    QSet<QString> paths;
    for (const OmrSheetResult& result : results) {
        // This may insert an empty path; both removal functions skip those.
        paths.insert(result.imagePath);
        for (const std::optional<QString>& path : {result.flatImagePath, result.overlayImagePath}) {
            if (path) {
                paths.insert(*path);
            }
        }
    }
    return paths;
}

// The folder may not exist yet; its listing is then empty and the worker removes nothing.
void pruneVisionCacheInBackground(const QList<OmrSheetResult>& results) {
    // The worker gets copies: the folder's name and the paths to keep, nothing shared with the window.
    const QString dir = visionCacheDir();
    const QSet<QString> kept = referencedImagePaths(results);
    (void)QtConcurrent::run([dir, kept] { return removeUnreferencedCacheFiles(dir, kept); });
}
