#include "tools/cli/cli_export_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool writeExportFile(const QString& path, const QByteArray& bytes, const CliConsole& console) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        console.error(QStringLiteral("Dosya yazılamadı: %1: %2").arg(path, file.errorString()));
        return false;
    }
    console.err(
        QStringLiteral("Kaydedildi: %1\n").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    return true;
}
