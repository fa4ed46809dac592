#pragma once
// Small results for the review rules' tests.

#include "omr_domain/entities/omr_entities.h"

#include <QGuiApplication>

inline SuspectStrip makeStrip(int question, SuspectKind kind, QList<int> choices = {}) {
    SuspectStrip s;
    s.questionIndex = question;
    s.kind = kind;
    s.choices = std::move(choices);
    return s;
}

// The one application object of the test program (the clipboard and image readers need it).
inline QGuiApplication& guiApp() {
    if (auto* existing = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "review_rules_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}
