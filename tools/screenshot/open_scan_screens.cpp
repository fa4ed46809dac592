// Screenshot openers for the scan screens: `single` (with --image, detected; --read, read too; --tab
// flat|overlay for the stage view), `batch` (scans --folder itself), `camera`, `hub` and `export`.
#include "screenshot_openers.h"

#include "app/features/scan/scan_dialogs.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QVariant>

namespace velumo::tools {

namespace {

// Reads whatever page the navigator shows at this moment, so call it after the page has been
// opened. Null when there is no navigator or no page.
QObject* topPage(ScreenshotContext& context) {
    auto* navigator = context.root->property("navigator").value<QObject*>();
    return navigator ? navigator->property("currentItem").value<QObject*>() : nullptr;
}

// Accepts null, so that controllerOf(topPage(...)) needs a single check for a missing page or
// controller.
QObject* controllerOf(QObject* page) {
    return page ? page->property("controller").value<QObject*>() : nullptr;
}

bool openSingle(ScreenshotContext& context, QString* error) {
    // An empty path is kept empty: absoluteFilePath would turn it into the current folder, and the
    // branch for the empty screen below would not be taken.
    const QString image = context.options.image.isEmpty() ? QString() : QDir().absoluteFilePath(context.options.image);
    QVariant page;
    QMetaObject::invokeMethod(context.root, "openSingleImage", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, image));
    QObject* screen = topPage(context);
    QObject* controller = controllerOf(screen);
    if (!controller) {
        *error = QStringLiteral("Tekil okuma ekranı açılamadı.");
        return false;
    }
    if (image.isEmpty()) {
        // The empty screen as after a cancelled first pick: nobody is there to answer a real dialog.
        screen->setProperty("presetDialogs", QVariant::fromValue(new PresetDialogs(screen)));
        // On a timeout this returns false without filling in error; main then prints its general
        // message with the screen's name.
        return waitUntil([controller] { return !controller->property("busy").toBool(); }, 5000);
    }
    // Both conditions are needed: an idle controller may not have detected anything yet, and one
    // with a detection may still be working.
    const auto idle = [controller] {
        return controller->property("hasDetection").toBool() && !controller->property("busy").toBool();
    };
    if (!waitUntil(idle, 60000)) {
        *error = QStringLiteral("Kağıt algılanamadı: ") + image;
        return false;
    }
    if (context.options.read) {
        QMetaObject::invokeMethod(controller, "startRead");
        // A read ends with a result or, when it fails, idle with a message. Both count as
        // finished, so a failed read is pictured with its message; only running out of the 60
        // seconds is an error.
        if (!waitUntil([controller] { return controller->property("hasResult").toBool() || (!controller->property("busy").toBool() && !controller->property("message").toString().isEmpty()); }, 60000)) {
            *error = QStringLiteral("Okuma bitmedi: ") + image;
            return false;
        }
    }
    if (context.options.tab == QLatin1String("flat")) {
        QMetaObject::invokeMethod(controller, "startFlatten");
        // The outcome of this wait is ignored: if the flat view is not there after 60 seconds, the
        // picture shows the screen as it then is. View 1 is the one awaited here; corners selects
        // view 0.
        waitUntil([controller] { return !controller->property("busy").toBool() && controller->property("view").toInt() == 1; }, 60000);
    } else if (context.options.tab == QLatin1String("corners")) {
        QMetaObject::invokeMethod(controller, "setView", Q_ARG(int, 0));
    }
    return true;
}

bool openBatch(ScreenshotContext& context, QString* error) {
    QVariant page;
    QMetaObject::invokeMethod(context.root, "openBatchScan", Q_RETURN_ARG(QVariant, page));
    QObject* controller = controllerOf(topPage(context));
    if (!controller) {
        *error = QStringLiteral("Toplu okuma ekranı açılamadı.");
        return false;
    }
    // Without a folder the batch screen is pictured empty, and --tab has no effect.
    if (context.options.folder.isEmpty()) {
        return true;
    }
    QMetaObject::invokeMethod(controller, "startFolder", Q_ARG(QString, QDir().absoluteFilePath(context.options.folder)));
    // The limit of 600000 ms, ten minutes, covers the whole folder and not each sheet.
    if (!waitUntil([controller] { return !controller->property("scanning").toBool(); }, 600000)) {
        *error = QStringLiteral("Klasör okunamadı: ") + context.options.folder;
        return false;
    }
    if (!context.options.tab.isEmpty()) {
        // ok is filter 1, suspect is 2 and any other name falls back to 0; without --tab the
        // controller keeps its own filter.
        const int filter = context.options.tab == QLatin1String("ok") ? 1 : context.options.tab == QLatin1String("suspect") ? 2 : 0;
        controller->setProperty("filter", filter);
    }
    return true;
}

bool openCamera(ScreenshotContext& context, QString* error) {
    QVariant page;
    QMetaObject::invokeMethod(context.root, "openCamera", Q_RETURN_ARG(QVariant, page));
    // The name is compared because a page on top does not prove that the camera opened; an earlier
    // page could still be there.
    if (!topPage(context) || topPage(context)->objectName() != QLatin1String("cameraScreen")) {
        *error = QStringLiteral("Kamera ekranı açılamadı.");
        return false;
    }
    return true;
}

bool openHub(ScreenshotContext& context, QString* error) {
    QVariant sheet;
    QMetaObject::invokeMethod(context.root, "openScanHub", Q_RETURN_ARG(QVariant, sheet));
    if (!sheet.value<QObject*>()) {
        *error = QStringLiteral("Tarama menüsü açılamadı.");
        return false;
    }
    // The condition never holds, so waitUntil only serves as a 400 ms pause and returns false; "||
    // true" turns that into success.
    return waitUntil([] { return false; }, 400) || true; // let the sheet slide in
}

// The export sheet is opened by the batch page, so that page has to come first. If it is missing,
// sheet stays an empty QVariant whose object is null, and the one check below covers both
// failures.
bool openExport(ScreenshotContext& context, QString* error) {
    QVariant page;
    QMetaObject::invokeMethod(context.root, "openBatchScan", Q_RETURN_ARG(QVariant, page));
    QObject* batch = topPage(context);
    QVariant sheet;
    if (batch) {
        QMetaObject::invokeMethod(batch, "openExportSheet", Q_RETURN_ARG(QVariant, sheet));
    }
    if (!sheet.value<QObject*>()) {
        *error = QStringLiteral("Dışa aktarma menüsü açılamadı.");
        return false;
    }
    return waitUntil([] { return false; }, 400) || true;
}

const ScreenshotOpenerRegistration single{"single", &openSingle};
// The flag makes main leave the folder to openBatch instead of reading it into the store first;
// without it the folder would be read twice.
const ScreenshotOpenerRegistration batch{"batch", &openBatch, /*scansFolder=*/true};
const ScreenshotOpenerRegistration camera{"camera", &openCamera};
const ScreenshotOpenerRegistration hub{"hub", &openHub};
const ScreenshotOpenerRegistration exportSheet{"export", &openExport};

} // namespace

} // namespace velumo::tools
