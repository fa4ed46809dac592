#pragma once
// Asks the user where to save a file. The JSON view saves through it, so that the desktop's own
// dialog can be swapped for the program's shared native saver, or for a fixed answer in tests.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class SavePathAsker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The chosen path, or none when the user cancelled. `extension` has no dot.
    virtual QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName, QString extension) = 0;
    // False when no dialog can be shown at all (the caller then says so instead of asking).
    virtual bool available() const { return true; }
};

// The program's native save dialog (PowerShell's on Windows, QFileDialog and the portal elsewhere).
class NativeSavePathAsker : public SavePathAsker {
    Q_OBJECT
public:
    using SavePathAsker::SavePathAsker;
    QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName, QString extension) override;
    bool available() const override;
};
