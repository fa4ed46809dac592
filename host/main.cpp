#include "app_entry.h"
#include "view_window.h"

#include <QGuiApplication>

// Velumo: the frameless main window hosting the application. The command line is handed over untouched
// and read by nobody.
int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    velumo::host::ViewWindow window(&velumo::app::startVelumoApp);
    if (!window.openWindow(QStringLiteral("Velumo"), QPoint(10, 10), QSize(1360, 840))) {
        return 1;
    }
    return app.exec(); // 0 once the window has closed
}
