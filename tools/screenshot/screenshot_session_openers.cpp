// Screens of the kept session for the screenshot tool:
//   session-card    the settings card on a page of its own (the settings screen places it)
//   session-clear   the same card with its confirmation open
//   session-damaged the window just after it set a damaged database aside (its snack bar)

#include "app/bootstrap/velumo_store.h"
#include "app/session/session_start.h"
#include "screenshot_openers.h"

#include <QFile>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>

namespace {

using velumo::tools::ScreenshotContext;

// Builds a page around the session card from inline QML, pushes it on the navigator and waits for
// the push to settle. Returns null with a message in `error` when the QML cannot be created.
QObject* pushCardPage(ScreenshotContext& context, QString* error) {
    auto* navigator = context.root->property("navigator").value<QObject*>();
    // Parented to the root item, so the component outlives this function.
    auto* component = new QQmlComponent(context.view.engine(), context.root);
    component->setData(
        "import QtQuick\nimport Velumo.DesignSystem\nimport Velumo.Store\nimport Velumo.Features.Session\n"
        "Rectangle { id: page; color: VelumoTokensX.velumo.background\n"
        "  required property VelumoStore store\n"
        "  property alias card: card\n"
        "  SessionCard { id: card; store: page.store; anchors.centerIn: parent; width: Math.min(460, page.width - 32) } }",
        QUrl());
    // `store` is a required property of the page, so it must be supplied during creation; setting
    // it afterwards would be too late.
    QObject* page = component->createWithInitialProperties(
        {{QStringLiteral("store"), QVariant::fromValue(context.store)}});
    if (!page) {
        *error = QStringLiteral("Oturum kartı açılamadı: ") + component->errorString();
        return nullptr;
    }
    // StackView.push is a script function: call it as QML would.
    QJSEngine* engine = context.view.engine();
    QJSValue stack = engine->newQObject(navigator);
    // Wrapping an object in a script value can hand it to the garbage collector; explicit C++
    // ownership keeps the navigator from being deleted that way.
    QQmlEngine::setObjectOwnership(navigator, QQmlEngine::CppOwnership);
    stack.property(QStringLiteral("push")).callWithInstance(stack, {engine->newQObject(page)});
    // The condition never holds, so this simply runs the event loop for about 300 ms while the
    // page transition plays. The false result is expected and ignored.
    velumo::tools::waitUntil([] { return false; }, 300);
    return page;
}

bool openCard(ScreenshotContext& context, QString* error) {
    return pushCardPage(context, error) != nullptr;
}

bool openClear(ScreenshotContext& context, QString* error) {
    QObject* page = pushCardPage(context, error);
    if (!page) {
        return false;
    }
    // Reaches the dialog through the page's `card` alias and then the card's own `confirmDialog`
    // property.
    auto* dialog = page->property("card").value<QObject*>()->property("confirmDialog").value<QObject*>();
    QMetaObject::invokeMethod(dialog, "open");
    return velumo::tools::waitUntil([dialog] { return dialog->property("opened").toBool(); }, 2000);
}

bool openDamaged(ScreenshotContext& context, QString* error) {
    // Static, so the folder outlives this call and stays on disk while the picture is taken; its
    // destructor removes it at exit.
    static QTemporaryDir data;
    QFile garbage(data.filePath(QStringLiteral("session.sqlite")));
    // Writes 15 bytes 200 times, 3000 bytes of plain text under the session database's name.
    if (!garbage.open(QIODevice::WriteOnly) ||
        garbage.write(QByteArray("not a database ").repeated(200)) <= 0) {
        *error = QStringLiteral("Bozuk oturum dosyası yazılamadı.");
        return false;
    }
    // Closing flushes the buffered bytes, so the file is complete on disk before the session start
    // looks at it.
    garbage.close();
    velumo::session::startSession(*context.store, data.path(), {}, nullptr);
    velumo::tools::waitUntil([] { return false; }, 400);
    return true;
}

const velumo::tools::ScreenshotOpenerRegistration card{"session-card", &openCard};
const velumo::tools::ScreenshotOpenerRegistration clear{"session-clear", &openClear};
const velumo::tools::ScreenshotOpenerRegistration damaged{"session-damaged", &openDamaged};

} // namespace
