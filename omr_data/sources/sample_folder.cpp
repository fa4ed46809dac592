#include "sample_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// build/bin/<program> is two folders under the repository; an installed tree keeps samples/ beside
// the program. Four levels leave room for a build folder nested one deeper.
constexpr int kLevelsUp = 4;

bool holdsSamples(const QDir& samples) {
    return samples.exists() && !samples.entryList(QDir::Files).isEmpty();
}
} // namespace

std::optional<QString> findSampleFolder(const QString& executableDir) {
    QDir dir(executableDir.isEmpty() ? QCoreApplication::applicationDirPath() : executableDir);
    // The package installs the program in /usr/bin and its samples in /usr/share/velumo/samples.
    const QDir installed(dir.filePath(QStringLiteral("../share/velumo/samples")));
    if (holdsSamples(installed)) {
        return QDir::cleanPath(installed.absolutePath());
    }
    for (int level = 0; level <= kLevelsUp; ++level) {
        const QDir samples(dir.filePath(QStringLiteral("samples")));
        if (holdsSamples(samples)) {
            return QDir::cleanPath(samples.absolutePath());
        }
        if (!dir.cdUp()) {
            break;
        }
    }
    return std::nullopt;
}
