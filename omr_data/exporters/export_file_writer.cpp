#include "omr_data/exporters/export_file_writer.h"

#include "omr_domain/failures/system_error_text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>

QString fileWriteFailureMessage(const QString& path, int errorNumber) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
#ifdef EDQUOT
    if (errorNumber == EDQUOT) {
        errorNumber = ENOSPC;
    }
#endif
    if (errorNumber == ENOSPC) {
        return QStringLiteral("Diskte yer kalmadı: %1").arg(shown);
    }
    return QStringLiteral("Dosya yazılamadı: %1: %2").arg(shown, systemErrorReason(errorNumber));
}

std::optional<QString> checkWritableTarget(const QString& path) {
    const QFileInfo target(path);
    if (target.isDir()) {
        return fileWriteFailureMessage(path, EISDIR);
    }
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return fileWriteFailureMessage(path, ENOENT);
    }
    // The save writes a temporary file beside the target; a probe of the same kind shows a
    // read-only folder or file system (where even root may not write) before the scan starts.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".velumo_probe_XXXXXX")));
    errno = 0;
    if (!probe.open()) {
        return fileWriteFailureMessage(path, errno != 0 ? errno : EACCES);
    }
    return std::nullopt;
}

std::optional<QString> writeFileReplacing(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        return fileWriteFailureMessage(path, errno != 0 ? errno : EACCES);
    }
    // QSaveFile buffers small writes and its commit() does not report an error of the final flush:
    // a full disk would replace the old file by an empty one. Flushing here surfaces that error
    // while the old file is still in place.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int failure = errno != 0 ? errno : EIO;
        file.cancelWriting();
        return fileWriteFailureMessage(path, failure);
    }
    errno = 0;
    if (!file.commit()) {
        return fileWriteFailureMessage(path, errno != 0 ? errno : EIO);
    }
    return std::nullopt;
}
