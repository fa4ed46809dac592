// The settings card that empties the session: its texts, and the confirmation that must come before
// anything is deleted.

#include "app_entry.h"
#include "session_card_controller.h"
#include "session_fixtures.h"
#include "tests/unit/shell/gui_app.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace session_test;

namespace {

template <typename T = QObject>
T* named(QObject* root, const char* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

TEST(SessionCardTexts, SayHowManyResultsAreKeptAndWhatGoes) {
    const struct {
        qsizetype count;
        bool kept;
        const char* summaryHas;
        const char* confirmationHas;
    } cases[] = {
        {0, true, "Kayıtlı sonuç yok", "0 sonuç ve görüntüleri"},
        {312, true, "312 sonuç bu bilgisayarda saklanıyor",
         "312 sonuç ve görüntüleri kalıcı olarak silinecek"},
        {5, false, "Bu oturum kaydedilmiyor: 5 sonuç", "5 sonuç silinecek."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_TRUE(
            SessionCardController::summaryFor(c.count, c.kept).contains(QString::fromUtf8(c.summaryHas)));
        const QString confirmation = SessionCardController::confirmationFor(c.count, c.kept);
        EXPECT_TRUE(confirmation.contains(QString::fromUtf8(c.confirmationHas)))
            << confirmation.toStdString();
        EXPECT_TRUE(confirmation.contains(QStringLiteral("Sınav şablonları ve ayarlar kalır")));
    }
}

TEST(SessionCard, EmptiesTheSessionOnlyAfterTheConfirmation) {
    guiApp();
    QTemporaryDir data;
    auto store = storeOn(data.path());
    store->addResults({fullResult(QStringLiteral("r1")), fullResult(QStringLiteral("r2"))});

    QQmlEngine engine;
    velumo::app::prepareEngine(engine);
    QQuickWindow window;
    window.resize(800, 600);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Velumo.Features.Session\nSessionCard { width: 420 }", QUrl());
    std::unique_ptr<QObject> card(
        component.createWithInitialProperties({{"store", QVariant::fromValue(store.get())}}));
    ASSERT_TRUE(card) << component.errorString().toStdString();
    qobject_cast<QQuickItem*>(card.get())->setParentItem(window.contentItem());
    window.show();

    auto* summary = named(card.get(), "sessionSummary");
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->property("text").toString().contains(QStringLiteral("2 sonuç")));
    EXPECT_EQ(named(card.get(), "sessionLocation")->property("text").toString(), store->sessionLocation());

    auto* dialog = card->property("confirmDialog").value<QObject*>();
    ASSERT_TRUE(dialog);
    QMetaObject::invokeMethod(named(card.get(), "sessionClearButton"), "clicked");
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(store->results().size(), 2);

    // Cancelling deletes nothing.
    QMetaObject::invokeMethod(named(dialog, "sessionClearCancel"), "clicked");
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_EQ(store->results().size(), 2);

    QMetaObject::invokeMethod(named(card.get(), "sessionClearButton"), "clicked");
    QMetaObject::invokeMethod(named(dialog, "sessionClearConfirm"), "clicked");
    EXPECT_TRUE(store->results().isEmpty());
    EXPECT_FALSE(named(card.get(), "sessionClearButton")->property("enabled").toBool());
    store.reset();
    EXPECT_TRUE(storeOn(data.path())->results().isEmpty());
}
