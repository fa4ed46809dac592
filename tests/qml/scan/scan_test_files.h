#pragma once
// Files for the scan screens' QML tests: folders of the repository's sample sheets (with an
// unreadable file when asked) in a temporary folder that lives as long as the test program.

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

class ScanTestFiles : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // The path of a sample sheet of the repository.
    Q_INVOKABLE QString samplePath(const QString& name) const;
    // A new folder holding copies of the named samples, and "bozuk.jpg" (not an image) when asked.
    Q_INVOKABLE QString makeFolder(const QStringList& samples, bool withBroken);
    // Adds "name" to the folder: a white page, a picture with no answer form in it. Its path.
    Q_INVOKABLE QString addBlankPage(const QString& folder, const QString& name);
    // A new empty folder.
    Q_INVOKABLE QString emptyFolder();
    Q_INVOKABLE bool exists(const QString& path) const;
    Q_INVOKABLE qint64 fileSize(const QString& path) const;
    // How many child processes of this test are running (the engine's): a stopped batch lets the ones
    // already started finish, and the test waits for them before it ends.
    Q_INVOKABLE int runningChildren() const;

private:
    QTemporaryDir m_root;
    int m_count = 0;
};
