// The window tells the user each message about the kept session once, in its snack bar.

#include "app_entry.h"
#include "session_fixtures.h"
#include "tests/unit/shell/gui_app.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>

using namespace session_test;

TEST(SessionNotice, TheWindowShowsEachMessageInItsSnackBar) {
    guiApp();
    QQuickView view;
    ASSERT_TRUE(velumo::app::startVelumoApp(view, nullptr));
    view.resize(1360, 840);
    view.show();
    auto* store = view.rootObject()->property("store").value<VelumoStore*>();
    ASSERT_TRUE(store);
    auto* snack = view.rootObject()->findChild<QObject*>(QStringLiteral("sessionSnack"));
    ASSERT_TRUE(snack);
    EXPECT_FALSE(snack->property("visible").toBool());

    // A damaged file set aside at start.
    QTemporaryDir data;
    QFile garbage(sessionDatabasePath(data.path()));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray("kırık ").repeated(500));
    garbage.close();
    EXPECT_EQ(velumo::session::startSession(*store, data.path(), {}, nullptr),
              SessionOpening::Outcome::setAside);
    EXPECT_TRUE(snack->property("visible").toBool());
    EXPECT_EQ(snack->property("text").toString(), store->sessionNotice());
    EXPECT_TRUE(snack->property("text").toString().contains(QStringLiteral("session.bozuk-")));

    // The same text again is a new message and is shown again.
    QMetaObject::invokeMethod(snack, "close");
    store->raiseSessionNotice(store->sessionNotice());
    EXPECT_TRUE(snack->property("visible").toBool());
}
