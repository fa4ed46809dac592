#include "scan_test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>

QString ScanTestFiles::samplePath(const QString& name) const {
    return QStringLiteral(VELUMO_SOURCE_DIR "/samples/") + name;
}

QString ScanTestFiles::emptyFolder() {
    const QString folder = m_root.filePath(QStringLiteral("folder%1").arg(++m_count));
    QDir().mkpath(folder);
    return folder;
}

QString ScanTestFiles::makeFolder(const QStringList& samples, bool withBroken) {
    const QString folder = emptyFolder();
    int i = 0;
    for (const QString& name : samples) {
        // Numbered copies keep the order and allow one sample several times.
        QFile::copy(samplePath(name), QDir(folder).filePath(QStringLiteral("%1_%2").arg(i++, 2, 10, QChar(u'0')).arg(name)));
    }
    if (withBroken) {
        QFile broken(QDir(folder).filePath(QStringLiteral("zz_bozuk.jpg")));
        if (broken.open(QIODevice::WriteOnly)) {
            broken.write("bu bir resim degil");
        }
    }
    return folder;
}

bool ScanTestFiles::exists(const QString& path) const {
    return QFileInfo::exists(path);
}

qint64 ScanTestFiles::fileSize(const QString& path) const {
    return QFileInfo(path).size();
}

namespace {
void registerScanTestFiles() {
    qmlRegisterSingletonType<ScanTestFiles>("Velumo.Testing.Scan", 1, 0, "ScanTestFiles",
                                            [](QQmlEngine*, QJSEngine*) -> QObject* { return new ScanTestFiles; });
}
} // namespace
// An object library: linked whole, so this runs in the test program without being referenced.
Q_COREAPP_STARTUP_FUNCTION(registerScanTestFiles)
