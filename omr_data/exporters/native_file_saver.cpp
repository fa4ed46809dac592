#include "native_file_saver.h"

#include "omr_data/exporters/export_file_writer.h"

#include "omr_data/sources/native_dialogs/powershell_scripts.h"


NativeFileSaver::NativeFileSaver(std::shared_ptr<INativeDialogs> dialogs) : m_dialogs(std::move(dialogs)) {}

void NativeFileSaver::writeWhole(const QString& path, const QByteArray& bytes) {
    // Beside the target and renamed over it, with every write checked before the rename: a full disk
    // or a failed write leaves the old file as it was.
    if (const std::optional<QString> failure = writeFileReplacing(path, bytes)) {
        throw FileSaveError(*failure);
    }
}

QCoro::Task<std::optional<QString>> NativeFileSaver::saveFile(QByteArray bytes, QString extension,
                                                              QString suggestedName) const {
    const QString ext = native_dialogs::normalizedExtension(extension);
    QCoro::Task<std::optional<QString>> asking = m_dialogs->chooseSavePath(ext, suggestedName);
    const std::optional<QString> path = co_await asking;
    if (!path) {
        co_return std::nullopt;
    }
    writeWhole(*path, bytes);
    co_return path;
}
