#include "tools/cli/cli_export_file.h"

#include "omr_data/exporters/export_file_writer.h"

#include <QDir>
#include <QFileInfo>

// Writes the whole file or nothing: an interrupted run or a full disk never leaves half an export
// behind, and the previous file stays as it was.
bool writeExportFile(const QString& path, const QByteArray& bytes, const CliConsole& console) {
    if (const std::optional<QString> failure = writeFileReplacing(path, bytes)) {
        console.error(*failure);
        return false;
    }
    console.err(
        QStringLiteral("Kaydedildi: %1\n").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    return true;
}
