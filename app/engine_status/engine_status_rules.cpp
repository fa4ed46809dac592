/*
 * Turns a resolved engine command and the system's identifiers into display text, keeping no
 * state, so the same input gives the same words.
 */
#include "engine_status_rules.h"

#include <QFileInfo>

namespace velumo::app {

QString engineDisplayName(const std::optional<VisionEngineCommand>& engine) {
    // EngineStatus::found() tests this name for emptiness, so an empty string has to keep meaning
    // that no engine was found.
    if (!engine) {
        return {};
    }
    // The script form runs an interpreter; the script (the first leading argument) is the engine.
    const QString path = engine->isStandalone || engine->arguments.isEmpty() ? engine->executable
                                                                             : engine->arguments.first();
    // Only the last path component counts: "/opt/tools/Reader.EXE" becomes "Reader", while a ".py"
    // ending stays.
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    return name;
}

QString platformLabel(const QString& kernelType, const QString& cpuArchitecture) {
    QString os = kernelType;
    if (kernelType == QStringLiteral("winnt")) {
        os = QStringLiteral("Windows");
    } else if (kernelType == QStringLiteral("darwin")) {
        os = QStringLiteral("macOS");
    } else if (kernelType == QStringLiteral("linux")) {
        os = QStringLiteral("Linux");
    } else if (kernelType == QStringLiteral("freebsd")) {
        os = QStringLiteral("FreeBSD");
    }
    QString arch = cpuArchitecture;
    if (cpuArchitecture == QStringLiteral("x86_64")) {
        arch = QStringLiteral("x64");
    } else if (cpuArchitecture == QStringLiteral("i386")) {
        arch = QStringLiteral("x86");
    } else if (cpuArchitecture == QStringLiteral("arm64")) {
        arch = QStringLiteral("ARM64");
    }
    // An empty part takes its separating space with it: an empty kernel with "x86_64" gives "x64",
    // and "linux" with an empty architecture gives "Linux".
    if (os.isEmpty()) {
        return arch;
    }
    return arch.isEmpty() ? os : os + QLatin1Char(' ') + arch;
}

QString deviceLine(int logicalProcessors, const QString& platform) {
    return QString::number(logicalProcessors) + QStringLiteral(" mantıksal çekirdek · ") + platform;
}

} // namespace velumo::app
