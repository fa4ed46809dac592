// `--open create-template-layout --image FILE`: the exams screen's "Yeni Cevap Anahtarı" with FILE
// chosen as the form layout, as it shows a file that reads (its name) or one that does not (why).
// `--open exam-with-layout --image FILE`: that exam saved, on the exams screen.
#include "screenshot_openers.h"

#include <QMetaObject>
#include <QObject>
#include <QQuickItem>
#include <QVariant>

namespace velumo::tools {

namespace {

// The dialog the exams screen keeps while it is open.
QObject* findDialog(QObject* root) {
    QObject* shell = root->findChild<QObject*>(QStringLiteral("shell"));
    QObject* screen = shell ? shell->property("currentSection").value<QObject*>() : nullptr;
    return screen ? screen->property("openDialog").value<QObject*>() : nullptr;
}

bool openWithLayoutFile(ScreenshotContext& context, QString* error) {
    const ScreenshotOpener* plain = findScreenshotOpener(QStringLiteral("create-template"));
    if (!plain || !plain->open(context, error)) {
        return false;
    }
    QObject* dialog = findDialog(context.root);
    QObject* controller = dialog ? dialog->property("examsController").value<QObject*>() : nullptr;
    if (!controller) {
        *error = QStringLiteral("Form düzeni alanı bulunamadı.");
        return false;
    }
    QVariantMap description;
    QMetaObject::invokeMethod(controller, "describeLayoutFile", Q_RETURN_ARG(QVariantMap, description),
                              Q_ARG(QString, context.options.image));
    dialog->setProperty("layoutFile", description);
    waitUntil([] { return false; }, 200);
    return true;
}

// The same dialog saved: the exams screen then lists the new exam with its layout file named on its card.
bool saveWithLayoutFile(ScreenshotContext& context, QString* error) {
    if (!openWithLayoutFile(context, error)) {
        return false;
    }
    QMetaObject::invokeMethod(findDialog(context.root), "save");
    waitUntil([] { return false; }, 400);
    return true;
}

const ScreenshotOpenerRegistration withLayout{"create-template-layout", &openWithLayoutFile};
const ScreenshotOpenerRegistration savedWithLayout{"exam-with-layout", &saveWithLayoutFile};

} // namespace

} // namespace velumo::tools
