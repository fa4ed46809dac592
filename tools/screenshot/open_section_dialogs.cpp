// Openers for the section screens' dialogs: `--open create-template` (the exams screen's
// "Yeni Cevap Anahtarı") and `--open webhook` (the settings screen's "REST Webhook Ayarları").
#include "screenshot_openers.h"

#include <QMetaObject>
#include <QObject>
#include <QQuickItem>
#include <QVariant>

namespace velumo::tools {

namespace {

// Shows section `index` and calls the screen's `method`, which opens its dialog.
bool openSectionDialog(ScreenshotContext& context, int index, const char* method, QString* error) {
    context.root->setProperty("selectedIndex", index);
    QObject* screen = nullptr;
    const bool shown = waitUntil(
        [&] {
            QObject* shell = context.root->findChild<QObject*>(QStringLiteral("shell"));
            screen = shell ? shell->property("currentSection").value<QObject*>() : nullptr;
            return screen && screen->metaObject()->indexOfMethod(
                                 QMetaObject::normalizedSignature(QByteArray(method) + "()").constData()) >= 0;
        },
        3000);
    if (!shown) {
        *error = QStringLiteral("Bölüm açılamadı: %1").arg(index);
        return false;
    }
    QVariant dialog;
    if (!QMetaObject::invokeMethod(screen, method, Q_RETURN_ARG(QVariant, dialog))) {
        *error = QStringLiteral("Pencere açılamadı: %1").arg(QString::fromLatin1(method));
        return false;
    }
    // Let the dialog's opening transition finish.
    auto* popup = dialog.value<QObject*>();
    if (!waitUntil([popup] { return popup && popup->property("opened").toBool(); }, 3000)) {
        *error = QStringLiteral("Pencere görünmedi.");
        return false;
    }
    return true;
}

bool openCreateTemplate(ScreenshotContext& context, QString* error) {
    return openSectionDialog(context, 1, "openCreateTemplateDialog", error);
}

bool openWebhook(ScreenshotContext& context, QString* error) {
    return openSectionDialog(context, 3, "openWebhookDialog", error);
}

const ScreenshotOpenerRegistration createTemplate{"create-template", &openCreateTemplate};
const ScreenshotOpenerRegistration webhook{"webhook", &openWebhook};

} // namespace

} // namespace velumo::tools
