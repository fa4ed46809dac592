#include "save_path_asker.h"

#include "omr_data/sources/native_dialogs/native_dialogs.h"

#include <QApplication>

QCoro::Task<std::optional<QString>> NativeSavePathAsker::askSavePath(QString suggestedName, QString extension) {
    // The same save dialog as the exports: PowerShell's on Windows, the desktop's own elsewhere.
    const std::shared_ptr<INativeDialogs> dialogs = makePlatformNativeDialogs();
    try {
        co_return co_await dialogs->chooseSavePath(extension, suggestedName);
    } catch (const NativeDialogError&) {
        // `available` is asked first; a dialog that still fails to show saves nothing, as a cancel does.
        co_return std::nullopt;
    }
}

bool NativeSavePathAsker::available() const {
#ifdef Q_OS_WIN
    return true;
#else
    // The desktop's dialogs are widgets, which need a QApplication; a bare QGuiApplication cannot show them.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
#endif
}
