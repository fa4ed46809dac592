#include "app/bootstrap/velumo_store.h"
#include "app_entry.h"
#include "screenshot_openers.h"
#include "screenshot_options.h"
#include "screenshot_store_fill.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>
#include <cstdio>

// velumo-screenshot FILE [--size WxH] [--theme light|dark] [--section N] [--folder DIR] [--open NAME] ...
// Builds the program's own root view offscreen, optionally reads a folder into its store and opens a
// screen over the shell, renders one frame to a PNG and exits.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);

    QString error;
    const auto options = velumo::tools::parseScreenshotOptions(app.arguments().mid(1), &error);
    if (!options) {
        err << error << Qt::endl;
        return 2;
    }

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(options->size);
    if (!velumo::app::startVelumoApp(view, nullptr)) {
        err << "Arayüz yüklenemedi." << Qt::endl;
        return 1;
    }
    QObject* root = view.rootObject();
    // The picture shows the settled theme, not a frame of its 200 ms change.
    if (auto* scope = root->property("themeScope").value<QObject*>()) {
        scope->setProperty("duration", 0);
    }
    if (options->dark) {
        QMetaObject::invokeMethod(root, "toggleTheme"); // the store starts light
    }
    root->setProperty("selectedIndex", options->section);
    view.show();

    // Let layouts, images and the first frames settle.
    auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        velumo::tools::waitUntil([&clock] { return clock.elapsed() >= 300; }, 1000);
    };
    settle();

    auto* store = root->property("store").value<VelumoStore*>();
    const velumo::tools::ScreenshotOpener* opener = nullptr;
    if (!options->open.isEmpty()) {
        opener = velumo::tools::findScreenshotOpener(options->open);
        if (!opener) {
            err << "Bilinmeyen ekran: " << options->open << " (bilinenler: "
                << velumo::tools::screenshotOpenerNames().join(", ") << ")" << Qt::endl;
            return 2;
        }
    }
    // A screen that scans the folder itself takes it as its own input; for every other it is read first.
    if (!options->folder.isEmpty() && !(opener && opener->scansFolder)) {
        QString error;
        const int added = store ? velumo::tools::fillStoreFromFolder(*store, options->folder, &error) : -1;
        if (added < 0) {
            err << (error.isEmpty() ? QStringLiteral("Sonuçlar okunamadı.") : error) << Qt::endl;
            return 1;
        }
        err << added << " sonuç okundu: " << options->folder << Qt::endl;
        settle();
    }
    if (opener) {
        velumo::tools::ScreenshotContext context{view, root, store, *options};
        QString error;
        if (!opener->open(context, &error)) {
            err << (error.isEmpty() ? QStringLiteral("Ekran açılamadı: ") + options->open : error) << Qt::endl;
            return 1;
        }
        settle();
    }
    const QImage image = view.grabWindow();
    if (image.isNull() || !image.save(options->file, "PNG")) {
        err << "Ekran görüntüsü yazılamadı: " << options->file << Qt::endl;
        return 1;
    }
    return 0;
}
