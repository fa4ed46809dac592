#pragma once

#include <QGuiApplication>

// The form renderer draws text, and Qt's fonts need an application: one offscreen application per test
// program, made the first time a test asks for it.
inline void ensureGuiAppForFonts() {
    if (QGuiApplication::instance()) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "bubblescope_test";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}
