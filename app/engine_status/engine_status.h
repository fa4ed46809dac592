#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What this machine reads with, for the sidebar's engine card, the home screen's pill and the settings
// screen's engine card. The engine is looked for when the object is made and again on refresh(), by
// the same resolver the scans use, so the screens never claim an engine that a scan would not find.
//
// QML: `EngineStatus { id: engine }` then `engine.found`, `engine.readerName`, ...
class EngineStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Folders to look in instead of the program's own (tests lay out their own); empty = the program's.
    Q_PROPERTY(QString executableDir READ executableDir WRITE setExecutableDir NOTIFY changed)
    Q_PROPERTY(QString workingDir READ workingDir WRITE setWorkingDir NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    // "bubblescope" (or "bubblescope.py"); empty when not found.
    Q_PROPERTY(QString engineName READ engineName NOTIFY changed)
    // The engine's name, or "Cihaz içi okuyucu" when the on-device reader reads instead.
    Q_PROPERTY(QString readerName READ readerName NOTIFY changed)
    // One line for people: "bubblescope bulundu" or "Motor bulunamadı · cihaz içi okuyucu kullanılıyor".
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(int processorCount READ processorCount NOTIFY changed)
    // "Linux x64", "Windows x64", ...
    Q_PROPERTY(QString platform READ platform CONSTANT)
    // "16 mantıksal çekirdek · Linux x64".
    Q_PROPERTY(QString deviceLine READ deviceLine NOTIFY changed)

public:
    explicit EngineStatus(QObject* parent = nullptr);

    QString executableDir() const { return m_executableDir; }
    void setExecutableDir(const QString& dir);
    QString workingDir() const { return m_workingDir; }
    void setWorkingDir(const QString& dir);

    bool found() const { return !m_engineName.isEmpty(); }
    QString engineName() const { return m_engineName; }
    QString readerName() const;
    QString summary() const;
    int processorCount() const { return m_processorCount; }
    QString platform() const;
    QString deviceLine() const;

    // Looks for the engine (and counts the processors) again.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    QString m_executableDir;
    QString m_workingDir;
    QString m_engineName;
    int m_processorCount = 1;
};
