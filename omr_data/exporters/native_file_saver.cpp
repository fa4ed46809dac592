#include "native_file_saver.h"

#include "omr_data/sources/native_dialogs/powershell_scripts.h"

#include <QSaveFile>

NativeFileSaver::NativeFileSaver(std::shared_ptr<INativeDialogs> dialogs) : m_dialogs(std::move(dialogs)) {}

void NativeFileSaver::writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile writes beside the target and renames on commit; without write access to the folder
    // it would fall back to writing in place, which is exactly what must not happen here.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        throw FileSaveError(QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, file.errorString()));
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileSaveError(QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, reason));
    }
    if (!file.commit()) {
        throw FileSaveError(QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, file.errorString()));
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
