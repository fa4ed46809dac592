#pragma once

#include "app_entry.h"
#include "test_window_host.h"

#include <QObject>
#include <QQmlEngine>

// Every QML test engine gets the application's modules and the test helpers (import Velumo.Testing).
class VelumoQuickTestSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        velumo::app::prepareEngine(*engine);
        qmlRegisterType<TestWindowHost>("Velumo.Testing", 1, 0, "TestWindowHost");
    }
};
