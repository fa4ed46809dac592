#include "app_entry.h"

#include "app/bootstrap/velumo_store.h"
#include "theme/velumo_fonts.h"
#include "window_controls.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are static; importing their plugins here means every program that starts the
// application links them.
Q_IMPORT_QML_PLUGIN(Velumo_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_ChannelPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_App_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_EngineStatusPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_Features_HomePlugin)
Q_IMPORT_QML_PLUGIN(Velumo_Features_ExamsPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_Features_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_Features_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_Features_ScanPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_Features_ScanHubPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_Features_ExportPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_Features_ResultsPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_Features_DetailPlugin)
Q_IMPORT_QML_PLUGIN(Velumo_Features_CornersPlugin)

namespace velumo::app {

namespace {
void registerStoreTypes() {
    // The store library is plain C++ (no QML module of its own); it is exposed here as Velumo.Store.
    static const bool once = [] {
        qmlRegisterType<VelumoStore>("Velumo.Store", 1, 0, "VelumoStore");
        return true;
    }();
    Q_UNUSED(once);
}
} // namespace

void prepareEngine(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    registerStoreTypes();
    QFont font(velumo::sansFamily());
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

bool startVelumoApp(QQuickView& view, MethodChannel* channel) {
    // Only en-US number and date formats are supported; Turkish texts are the program's own.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QGuiApplication::setApplicationName(QStringLiteral("Velumo"));
    prepareEngine(*view.engine());

    auto* controls = new WindowControls(&view);
    controls->setChannel(channel);
    controls->init();

    view.setInitialProperties({{QStringLiteral("windowControls"), QVariant::fromValue(controls)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velumo/App/VelumoApp.qml")));
    return view.status() == QQuickView::Ready && view.rootObject();
}

} // namespace velumo::app
