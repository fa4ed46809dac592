/*
 * Prepares folders of images for the QML scan tests and counts the child processes the test
 * program still has. makeFolder fills a folder from emptyFolder with samples, and addBlankPage can
 * add a page without a form to it. Folder names come from the m_count counter under m_root, so
 * calls on one object do not share a folder.
 */
#include "scan_test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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
        // The zz_ prefix sorts after the numbered copies, and the content is plain text, so the
        // .jpg ending alone suggests an image.
        QFile broken(QDir(folder).filePath(QStringLiteral("zz_bozuk.jpg")));
        if (broken.open(QIODevice::WriteOnly)) {
            broken.write("bu bir resim degil");
        }
    }
    return folder;
}

QString ScanTestFiles::addBlankPage(const QString& folder, const QString& name) {
    QImage page(1000, 1400, QImage::Format_Grayscale8);
    page.fill(255);
    const QString path = QDir(folder).filePath(name);
    // An empty string tells the caller that the page could not be saved.
    return page.save(path, "PNG") ? path : QString();
}

bool ScanTestFiles::exists(const QString& path) const {
    return QFileInfo::exists(path);
}

qint64 ScanTestFiles::fileSize(const QString& path) const {
    // QFileInfo reports 0 for a missing file, so use exists to tell it from an empty one.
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

int ScanTestFiles::runningChildren() const {
    // Linux: /proc/<pid>/stat gives "<pid> (<name>) <state> <ppid> ..."; zombies count as ended.
    int running = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Folders of /proc that are not processes, and processes that ended since the listing,
        // fail to open and are skipped.
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString line = QString::fromLatin1(stat.readAll());
        // The name may itself hold spaces or brackets, so splitting starts after the last ")". "42
        // (a b) S 7 ..." gives "S" and "7": the state and the parent's id.
        const QStringList fields = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
        // Only direct children match; a grandchild carries its own parent's id.
        if (fields.size() > 1 && fields[1] == self && fields[0] != QStringLiteral("Z")) {
            ++running;
        }
    }
    return running;
}
