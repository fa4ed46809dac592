#pragma once
// Asks the user for a form layout file (a .json). The exams controller asks through it, so that the
// desktop's dialog can be replaced by a fixed answer in tests.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class LayoutFileAsker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The chosen file, or none when the user cancelled or no dialog could be shown.
    virtual QCoro::Task<std::optional<QString>> askLayoutFile() = 0;
};

// The desktop's own open dialog (QFileDialog, through the desktop portal where there is one).
class NativeLayoutFileAsker : public LayoutFileAsker {
    Q_OBJECT
public:
    using LayoutFileAsker::LayoutFileAsker;
    QCoro::Task<std::optional<QString>> askLayoutFile() override;
};
