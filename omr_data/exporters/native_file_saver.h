#pragma once
// Saves an export where the user chooses in the native save dialog, replacing the file whole.

#include "omr_data/sources/native_dialogs/native_dialogs.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// The file could not be written; the message names the path and the system's reason.
class FileSaveError final : public OmrFailure {
public:
    explicit FileSaveError(const QString& message) : OmrFailure(message) {}
};

class NativeFileSaver {
public:
    explicit NativeFileSaver(std::shared_ptr<INativeDialogs> dialogs);

    // Asks for the place (extension "csv" or ".csv"; the suggested name without extension, its quotes
    // removed), writes the bytes there and gives the path; none when the dialog was cancelled. A write
    // failure raises FileSaveError and leaves any old file at that path as it was.
    QCoro::Task<std::optional<QString>> saveFile(QByteArray bytes, QString extension, QString suggestedName) const;

    // Writes the bytes to a temporary file beside `path`, flushes it and renames it over `path`, so a
    // full disk or a failed write never leaves a half-written export or a tail of the old one.
    static void writeWhole(const QString& path, const QByteArray& bytes);

private:
    std::shared_ptr<INativeDialogs> m_dialogs;
};
