#pragma once
// Finding the external vision engine `bubblescope` and the folder of sample sheets.
//
// Nothing is cached: every call looks at the file system again, so an engine installed or removed
// while the program runs is seen by the next scan. The executable folder and the working folder are
// injectable so that tests can lay out folders of their own; when not given they are taken at call
// time from QCoreApplication::applicationDirPath() and QDir::currentPath().

#include <QString>
#include <QStringList>
#include <optional>

// How to start the engine.
struct VisionEngineCommand {
    // The program to start: the engine's absolute path, or the Python interpreter's name.
    QString executable;
    // Leading arguments placed before the per-call arguments (the script path for the Python form).
    QStringList arguments;
    // True for the stand-alone executable, false for interpreter + script; selects the start-failure text.
    bool isStandalone = true;
};

class VisionEngineResolver {
public:
    // Empty folders mean "ask the application at call time".
    explicit VisionEngineResolver(QString executableDir = {}, QString workingDir = {});

    // The folder that holds the running program (or the injected one), absolute.
    QString executableDir() const;
    // The folder relative paths and the engine's process start from (or the injected one), absolute.
    QString workingDir() const;

    // The engine to run, or none when none is installed: the program named by VELUMO_ENGINE (a ".py"
    // file runs through Python), else the first of the installed places beside the program
    // (engine/bubblescope/, engine/, the folder itself, data/engine/bubblescope/, then the script
    // native_core/cv_pipeline/bubblescope.py). The working folder is never searched.
    std::optional<VisionEngineCommand> resolve() const;

    // The environment variable that names the engine explicitly.
    static constexpr const char* kEngineVariable = "VELUMO_ENGINE";
    // The absolute path of the sample-sheet folder, or none.
    std::optional<QString> resolveSampleFolder() const;

    // "bubblescope.exe" on Windows, "bubblescope" elsewhere.
    static QString engineFileName();
    // "python" on Windows, "python3" elsewhere (Debian and macOS have no plain "python").
    static QString pythonProgram();

private:
    QString m_executableDir;
    QString m_workingDir;
};
