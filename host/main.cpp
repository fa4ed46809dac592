#include "app_entry.h"
#include "open_file_argument.h"
#include "session_start_app.h"
#include "view_window.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>

#ifdef VELUMO_HOST_WIN32
#include "win32_frame.h"
#endif

// Velumo: the frameless main window hosting the application, on the session kept in the user's data
// folder. A file on the command line ("Open with Velumo") is opened on the single-image screen once the
// window is up.
int main(int argc, char* argv[]) {
#ifdef VELUMO_HOST_WIN32
    velumo::host::win32::attachConsole();
#endif
    // A widget application: the desktop's own file dialogs (QFileDialog) are widgets.
    QApplication app(argc, argv);
    velumo::host::ViewWindow window(&velumo::host::startAppOnUserSession);
    if (!window.openWindow(QStringLiteral("Velumo"), QPoint(10, 10), QSize(1360, 840))) {
        return 1;
    }
    if (const auto file = velumo::host::fileToOpen(QCoreApplication::arguments(), QDir::currentPath())) {
        velumo::host::openFileInRoot(window.rootObject(), *file);
    }
    return app.exec(); // 0 once the window has closed
}
