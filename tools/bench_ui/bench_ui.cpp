// The window's smoothness while the folder scan screen reads a folder: the real root view offscreen,
// the batch screen opened over the shell and scanning FOLDER with the real scanner (the engine beside
// this program), while a moving dot keeps the window drawing at 60 frames a second. Prints the longest and
// the 99th-percentile gap between two frames, the sheets per second and the core count.
//
// usage: velumo-bench-ui FOLDER

#include "app/bootstrap/velumo_store.h"
#include "app_entry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Kullanım: velumo-bench-ui KLASÖR\n");
        return 2;
    }
    const QString folder = QDir().absoluteFilePath(QString::fromLocal8Bit(argv[1]));

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1360, 840);
    if (!velumo::app::startVelumoApp(view, nullptr)) {
        std::fprintf(stderr, "Arayüz yüklenemedi.\n");
        return 1;
    }
    view.show();
    QObject* root = view.rootObject();

    // A dot that moves every 16 ms, so the window asks for a frame at the display's pace (as a real
    // window under vsync would, and no faster): a stalled UI thread shows as a frame gap.
    QQmlComponent spinner(view.engine());
    spinner.setData("import QtQuick\nRectangle { id: dot; width: 8; height: 8; color: 'red';"
                    " Timer { interval: 16; repeat: true; running: true; onTriggered: dot.x = (dot.x + 1) % 50 } }",
                    QUrl());
    auto* spin = qobject_cast<QQuickItem*>(spinner.create());
    spin->setParentItem(view.contentItem());

    QVariant page;
    QMetaObject::invokeMethod(root, "openBatchScan", Q_RETURN_ARG(QVariant, page));
    auto* screen = page.value<QObject*>();
    auto* controller = screen ? screen->property("controller").value<QObject*>() : nullptr;
    if (!controller) {
        std::fprintf(stderr, "Toplu okuma ekranı açılamadı.\n");
        return 1;
    }

    std::vector<qint64> frames;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { frames.push_back(clock.nsecsElapsed()); });

    // Let the first frames settle before the scan starts.
    while (clock.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    frames.clear();
    const qint64 start = clock.nsecsElapsed();
    QMetaObject::invokeMethod(controller, "startFolder", Q_ARG(QString, folder));
    while (controller->property("scanning").toBool()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed() - start) / 1e9;
    const int processed = controller->property("processed").toInt();
    const int failed = controller->property("failed").toInt();

    std::vector<double> gaps;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        gaps.push_back(static_cast<double>(frames[i] - frames[i - 1]) / 1e6);
    }
    std::sort(gaps.begin(), gaps.end());
    const double longest = gaps.empty() ? 0 : gaps.back();
    const double p99 = gaps.empty() ? 0 : gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
    std::printf("cores %d\n", QThread::idealThreadCount());
    std::printf("sheets %d (failed %d) in %.2f s: %.2f sheets/s\n", processed, failed, seconds,
                seconds > 0 ? processed / seconds : 0.0);
    std::printf("frames %zu, longest gap %.1f ms, p99 gap %.1f ms\n", frames.size(), longest, p99);
    return 0;
}
