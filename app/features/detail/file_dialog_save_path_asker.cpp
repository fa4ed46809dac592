/*
 * Asks for a save path with Qt's widget dialog, which blocks until it closes, so this coroutine
 * never suspends on a co_await of its own.
 */
#include "save_path_asker.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

QCoro::Task<std::optional<QString>> FileDialogSavePathAsker::askSavePath(QString suggestedName, QString extension) {
    const QString filter = QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension);
    const QString start = QDir::home().filePath(suggestedName + QStringLiteral(".") + extension);
    QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Kaydet"), start, filter);
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    // With "json", a typed "report" becomes "report.json", while "report.JSON" stays as it is.
    if (!path.endsWith(QStringLiteral(".") + extension, Qt::CaseInsensitive)) {
        path += QStringLiteral(".") + extension;
    }
    co_return path;
}

bool FileDialogSavePathAsker::available() const {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
