#include "omr_data/sources/engine_bridge/vision_engine_resolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// How many folders the docs/test walk tests (the executable folder and its parents).
constexpr int kSampleSearchDepth = 6;

QString cleanAbsolute(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString joined(const QString& base, const QStringList& pieces) {
    QString path = base;
    for (const QString& piece : pieces) {
        path = QDir(path).filePath(piece);
    }
    return path;
}

// The folder itself and then each parent, at most `depth` folders, stopping at the root.
std::optional<QString> findUpwards(const QString& start, int depth, const QStringList& relative,
                                   bool wantFile) {
    QDir folder(QDir::cleanPath(QFileInfo(start).absoluteFilePath()));
    for (int i = 0; i < depth; ++i) {
        const QFileInfo candidate(joined(folder.path(), relative));
        if (wantFile ? candidate.isFile() : candidate.isDir()) {
            return cleanAbsolute(candidate.filePath());
        }
        if (folder.isRoot() || !folder.cdUp()) {
            break;
        }
    }
    return std::nullopt;
}

} // namespace

VisionEngineResolver::VisionEngineResolver(QString executableDir, QString workingDir)
    : m_executableDir(std::move(executableDir)), m_workingDir(std::move(workingDir)) {}

QString VisionEngineResolver::executableDir() const {
    return cleanAbsolute(m_executableDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                   : m_executableDir);
}

QString VisionEngineResolver::workingDir() const {
    return cleanAbsolute(m_workingDir.isEmpty() ? QDir::currentPath() : m_workingDir);
}

QString VisionEngineResolver::engineFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("bubblescope.exe");
#else
    return QStringLiteral("bubblescope");
#endif
}

QString VisionEngineResolver::pythonProgram() {
#ifdef Q_OS_WIN
    return QStringLiteral("python");
#else
    return QStringLiteral("python3");
#endif
}

std::optional<VisionEngineCommand> VisionEngineResolver::resolve() const {
    // A program the user named explicitly wins. It is taken as named even when it is missing: every
    // file then fails with "could not start" instead of being read by the on-device reader unasked.
    const QString named = qEnvironmentVariable(kEngineVariable);
    if (!named.isEmpty()) {
        const QString path = cleanAbsolute(named);
        if (path.endsWith(QStringLiteral(".py"), Qt::CaseInsensitive)) {
            return VisionEngineCommand{pythonProgram(), {path}, false};
        }
        return VisionEngineCommand{path, {}, true};
    }

    // Only places that belong to the program's own installation, relative to its folder: never the
    // working folder or a parent, where anybody who can write a folder could plant an "engine" that
    // then runs with the user's rights and forges grades.
    const QString x = executableDir();
    const QString exe = engineFileName();
    const QStringList script = {QStringLiteral("native_core"), QStringLiteral("cv_pipeline"),
                                QStringLiteral("bubblescope.py")};
    struct Place {
        QStringList relative;
        bool isScript = false;
    };
    // isFile, not exists: off Windows "engine/bubblescope" (the second place) is also the name of
    // the folder that holds the first place's executable.
    const QList<Place> places = {
        {{QStringLiteral("engine"), QStringLiteral("bubblescope"), exe}},
        {{QStringLiteral("engine"), exe}},
        {{exe}},
        {{QStringLiteral("data"), QStringLiteral("engine"), QStringLiteral("bubblescope"), exe}},
        // Where the Debian package puts it: /usr/lib/velumo/bubblescope beside /usr/bin/velumo.
        {{QStringLiteral(".."), QStringLiteral("lib"), QStringLiteral("velumo"), exe}},
        {script, true},
    };
    for (const Place& place : places) {
        const QFileInfo candidate(joined(x, place.relative));
        if (!candidate.isFile()) {
            continue;
        }
        const QString path = cleanAbsolute(candidate.filePath());
        if (place.isScript) {
            return VisionEngineCommand{pythonProgram(), {path}, false};
        }
        return VisionEngineCommand{path, {}, true};
    }
    return std::nullopt;
}

std::optional<QString> VisionEngineResolver::resolveSampleFolder() const {
    const QString x = executableDir();
    const QString cwd = workingDir();
    const QStringList candidates = {
        joined(x, {QStringLiteral(".."), QStringLiteral("Resources"), QStringLiteral("samples")}),
        joined(x, {QStringLiteral("samples")}),
        joined(x, {QStringLiteral("data"), QStringLiteral("samples")}),
        joined(cwd, {QStringLiteral("samples")}),
        joined(cwd, {QStringLiteral("docs"), QStringLiteral("test")}),
        joined(cwd,
               {QStringLiteral(".."), QStringLiteral(".."), QStringLiteral("docs"), QStringLiteral("test")}),
        joined(cwd, {QStringLiteral(".."), QStringLiteral("docs"), QStringLiteral("test")}),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir()) {
            return cleanAbsolute(candidate);
        }
    }
    return findUpwards(x, kSampleSearchDepth, {QStringLiteral("docs"), QStringLiteral("test")}, false);
}
