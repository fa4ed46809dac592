#pragma once

#include <QGuiApplication>

// One offscreen GUI application per test program, created by the first test that needs it. It is never
// destroyed: tearing it down among the other static objects at exit crashes in Qt Quick's theme.
inline QGuiApplication& guiApp() {
    static int argc = 1;
    static char name[] = "velumo-tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static auto* app = new QGuiApplication(argc, argv);
    return *app;
}
