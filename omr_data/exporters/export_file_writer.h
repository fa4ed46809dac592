#pragma once
// Writing an export (or any file a user asked for) to disk: the whole file or nothing.
//
// The bytes go to a temporary file beside the target, which replaces the target only when every
// byte reached the disk. A full disk, a missing folder or a read-only place leaves the previous file
// exactly as it was and gives a Turkish sentence naming the place and the reason.

#include <QByteArray>
#include <QString>
#include <optional>

// Whether writeFileReplacing(path, ...) can succeed as far as can be known before any work: the
// folder exists and takes a new file (tried with a probe that is removed again), and path is not a
// folder. None when it can, otherwise the sentence for the user.
std::optional<QString> checkWritableTarget(const QString& path);

// Writes bytes to path; none on success, otherwise the sentence for the user.
std::optional<QString> writeFileReplacing(const QString& path, const QByteArray& bytes);

// The Turkish sentence for a failed write of path with the system's error number (errno):
// "Diskte yer kalmadı: <path>" for a full disk or quota, "Dosya yazılamadı: <path>: <reason>" else.
QString fileWriteFailureMessage(const QString& path, int errorNumber);
