#include "app_entry.h"
#include "view_window.h"

#include <QApplication>

#ifdef VELUMO_HOST_WIN32
#include "win32_frame.h"
#endif

// Velumo: the frameless main window hosting the application. The command line is handed over untouched
// and read by nobody.
int main(int argc, char* argv[]) {
#ifdef VELUMO_HOST_WIN32
    velumo::host::win32::attachConsole();
#endif
    // A widget application: the desktop's own file dialogs (QFileDialog) are widgets.
    QApplication app(argc, argv);
    velumo::host::ViewWindow window(&velumo::app::startVelumoApp);
    if (!window.openWindow(QStringLiteral("Velumo"), QPoint(10, 10), QSize(1360, 840))) {
        return 1;
    }
    return app.exec(); // 0 once the window has closed
}
