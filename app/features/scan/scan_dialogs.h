#pragma once
// The dialogs a scan screen asks for paths: the platform's own by default, or preset answers for
// scripted runs (the screenshot tool, the screen tests, automation), where no one is there to click.

#include "omr_data/sources/native_dialogs/native_dialogs.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

class PresetDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each is the answer of its dialog; empty means the user cancelled.
    Q_PROPERTY(QString imagePath MEMBER m_imagePath NOTIFY presetsChanged)
    Q_PROPERTY(QString folderPath MEMBER m_folderPath NOTIFY presetsChanged)
    // A folder: the save dialog answers <saveFolder>/<suggested name>.<extension>.
    Q_PROPERTY(QString saveFolder MEMBER m_saveFolder NOTIFY presetsChanged)
    // How many dialogs were asked for, by kind.
    Q_PROPERTY(int imagePicks MEMBER m_imagePicks NOTIFY presetsChanged)
    Q_PROPERTY(int folderPicks MEMBER m_folderPicks NOTIFY presetsChanged)

public:
    explicit PresetDialogs(QObject* parent = nullptr);
    std::shared_ptr<INativeDialogs> dialogs() const { return m_dialogs; }

    QString m_imagePath;
    QString m_folderPath;
    QString m_saveFolder;
    int m_imagePicks = 0;
    int m_folderPicks = 0;

signals:
    void presetsChanged();

private:
    std::shared_ptr<INativeDialogs> m_dialogs;
};

// The dialogs to use: the preset ones when given, else the platform's.
std::shared_ptr<INativeDialogs> dialogsOrPlatform(const PresetDialogs* preset);
