#include "layout_file_asker.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

QCoro::Task<std::optional<QString>> NativeLayoutFileAsker::askLayoutFile() {
    // QFileDialog is a widget: without the widget application there is no dialog to show.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        co_return std::nullopt;
    }
    QPointer<QFileDialog> dialog(new QFileDialog(nullptr, QStringLiteral("Velumo - Form Düzeni Dosyası Seçin")));
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("Form düzeni (*.json)"), QStringLiteral("Tüm Dosyalar (*)")});
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->open();
    const int code = co_await qCoro(dialog.data(), &QFileDialog::finished);
    std::optional<QString> chosen;
    if (dialog && code == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        chosen = QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
    }
    if (dialog) {
        dialog->deleteLater();
    }
    co_return chosen;
}
