#include "app_entry.h"
#include "session_start_app.h"
#include "view_window.h"

#include <QGuiApplication>

#ifdef VELUMO_HOST_WIN32
#include "win32_frame.h"
#endif

// Velumo: the frameless main window hosting the application, on the session kept in the user's data
// folder. The command line is handed over untouched and read by nobody.
int main(int argc, char* argv[]) {
#ifdef VELUMO_HOST_WIN32
    velumo::host::win32::attachConsole();
#endif
    QGuiApplication app(argc, argv);
    velumo::host::ViewWindow window(&velumo::host::startAppOnUserSession);
    if (!window.openWindow(QStringLiteral("Velumo"), QPoint(10, 10), QSize(1360, 840))) {
        return 1;
    }
    return app.exec(); // 0 once the window has closed
}
