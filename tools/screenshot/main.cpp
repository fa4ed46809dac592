#include "app_entry.h"
#include "screenshot_options.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>
#include <QThread>
#include <cstdio>

// velumo-screenshot FILE [--size WxH] [--theme light|dark] [--section N]
// Builds the program's own root view offscreen, renders one frame to a PNG and exits.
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
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    const QImage image = view.grabWindow();
    if (image.isNull() || !image.save(options->file, "PNG")) {
        err << "Ekran görüntüsü yazılamadı: " << options->file << Qt::endl;
        return 1;
    }
    return 0;
}
