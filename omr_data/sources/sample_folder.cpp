#include "sample_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// build/bin/<program> is two folders under the repository; an installed tree keeps samples/ beside
// the program. Four levels leave room for a build folder nested one deeper.
constexpr int kLevelsUp = 4;
} // namespace

std::optional<QString> findSampleFolder(const QString& executableDir) {
    QDir dir(executableDir.isEmpty() ? QCoreApplication::applicationDirPath() : executableDir);
    for (int level = 0; level <= kLevelsUp; ++level) {
        const QDir samples(dir.filePath(QStringLiteral("samples")));
        if (samples.exists() && !samples.entryList(QDir::Files).isEmpty()) {
            return QDir::cleanPath(samples.absolutePath());
        }
        if (!dir.cdUp()) {
            break;
        }
    }
    return std::nullopt;
}
