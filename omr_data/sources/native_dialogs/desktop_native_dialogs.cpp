/*
 * Shows Qt's file dialogs as coroutines that answer a path with native separators, or none on
 * cancel. A request builds a parentless, application-modal dialog with newDialog, sets its mode,
 * filters and folder, and hands it to runDialog, which opens it, waits for it to close, reads the
 * selection and disposes of it. All settings must be made before runDialog, because that call
 * already opens the dialog.
 */
#include "desktop_native_dialogs.h"

#include "powershell_scripts.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace {

// Opens the dialog without blocking the event loop and waits for it to close.
QCoro::Task<std::optional<QString>> runDialog(QFileDialog* dialog) {
    // Turns null if the dialog is destroyed during the wait; both blocks after the await are then
    // skipped and the answer is none.
    QPointer<QFileDialog> guard(dialog);
    // The selection is read after the dialog has closed, so closing must not delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int code = co_await qCoro(dialog, &QFileDialog::finished);
    std::optional<QString> chosen;
    if (guard && code == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        const QString path = dialog->selectedFiles().constFirst();
        if (!path.trimmed().isEmpty()) {
            chosen = QDir::toNativeSeparators(path);
        }
    }
    // Deletion is left to the event loop, so the dialog is not destroyed in the middle of its own
    // signal handling.
    if (guard) {
        dialog->deleteLater();
    }
    co_return chosen;
}

QFileDialog* newDialog(const QString& title) {
    // QFileDialog is a widget: it needs the widget application the program starts with.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        throw NativeDialogError(QStringLiteral("Dosya penceresi açılamadı."));
    }
    auto* dialog = new QFileDialog(nullptr, title);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

} // namespace

DesktopNativeDialogs::DesktopNativeDialogs(std::function<std::optional<QString>()> sampleFolder)
    : m_sampleFolder(std::move(sampleFolder)) {}

QString DesktopNativeDialogs::startFolder(const std::optional<QString>& sampleFolder) {
    if (sampleFolder && !sampleFolder->isEmpty() && QFileInfo(*sampleFolder).isDir()) {
        return *sampleFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The parameters are taken by value because a coroutine can outlive the caller's strings. An error
// from newDialog reaches the caller when the task is awaited.
QCoro::Task<std::optional<QString>> openExistingFile(QString title, QStringList filters, QString folder) {
    QFileDialog* dialog = newDialog(title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(filters);
    dialog->setDirectory(folder);
    QCoro::Task<std::optional<QString>> running = runDialog(dialog);
    co_return co_await running;
}

// Not a coroutine: the sample folder is looked up at once, and the task of openExistingFile is
// passed on.
QCoro::Task<std::optional<QString>> DesktopNativeDialogs::pickImageFile() {
    return openExistingFile(QStringLiteral("Velumo - Optik Form Gorseli Secin"),
                            {QStringLiteral("Gorseller (*.jpg *.jpeg *.png *.webp *.tif *.tiff *.bmp)"),
                             QStringLiteral("Tum Dosyalar (*)")},
                            startFolder(m_sampleFolder ? m_sampleFolder() : std::nullopt));
}

QCoro::Task<std::optional<QString>> DesktopNativeDialogs::pickFolder() {
    QFileDialog* dialog = newDialog(QStringLiteral("Velumo - Optik Form Klasoru Secin"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setDirectory(startFolder(m_sampleFolder ? m_sampleFolder() : std::nullopt));
    QCoro::Task<std::optional<QString>> running = runDialog(dialog);
    co_return co_await running;
}

QCoro::Task<std::optional<QString>> DesktopNativeDialogs::chooseSavePath(QString extension,
                                                                        QString suggestedName) {
    const QString ext = native_dialogs::normalizedExtension(extension);
    QFileDialog* dialog = newDialog(QString());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(ext);
    dialog->setNameFilters({QStringLiteral("%1 Dosyasi (*.%2)").arg(ext.toUpper(), ext),
                            QStringLiteral("Tum Dosyalar (*)")});
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The suffix is added after cleaning: "Ali's" with ".csv" suggests "Alis.csv".
    dialog->selectFile(native_dialogs::cleanSaveName(suggestedName) + u'.' + ext);
    QCoro::Task<std::optional<QString>> running = runDialog(dialog);
    co_return co_await running;
}
