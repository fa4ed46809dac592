#include "layout_file_asker.h"

#include "omr_data/sources/native_dialogs/desktop_native_dialogs.h"

#include <QStandardPaths>

QCoro::Task<std::optional<QString>> NativeLayoutFileAsker::askLayoutFile() {
    try {
        QCoro::Task<std::optional<QString>> asking =
            openExistingFile(QStringLiteral("Velumo - Form Düzeni Dosyası Seçin"),
                             {QStringLiteral("Form düzeni (*.json)"), QStringLiteral("Tüm Dosyalar (*)")},
                             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        co_return co_await asking;
    } catch (const NativeDialogError&) {
        // No widget application, so no dialog to show: as if the user chose nothing.
        co_return std::nullopt;
    }
}
