/*
 * Exports the store's results to a file and sends them to the webhook, as coroutines that QML
 * starts through the two start methods. Those methods return before the work is done and report
 * the outcome by signal. `exportWith` builds the bytes and then has them saved, while
 * `triggerWebhookSync` returns the text to show. Since the page can close while either is waiting,
 * the controller is checked again before it emits.
 */
#include "export_controller.h"

#include "app/features/scan/scan_dialogs.h"
#include "omr_data/exporters/export_format.h"
#include "omr_data/exporters/native_file_saver.h"

ExportController::ExportController(QObject* parent) : QObject(parent) {}

void ExportController::setStore(VelumoStore* store) {
    m_store = store;
    emit storeChanged();
}

QString ExportController::countLabel() const {
    return QStringLiteral("%1 Kayıt").arg(m_store ? m_store->results().size() : 0);
}

QString ExportController::suggestedName() const {
    return QStringLiteral("velumo_") + (m_store ? m_store->activeTemplate().templateId : QString());
}

// Returns the saved path, or none when the format name is unknown, there is no store or the saver
// returns no path. Exceptions are not caught here; `startExport` turns them into a message.
QCoro::Task<std::optional<QString>> ExportController::exportWith(QString format) {
    const std::optional<ExportFormat> kind = exportFormatFromName(format);
    if (!kind || !m_store) {
        co_return std::nullopt;
    }
    // Template, results and name are copied before the first `co_await`, so changes to the store
    // during the export cannot mix into the file, and the steps after it do not touch the
    // controller.
    const ExamTemplate examTemplate = m_store->activeTemplate();
    const QList<OmrSheetResult> results = m_store->results();
    const QString name = suggestedName();
    NativeFileSaver saver(dialogsOrPlatform(m_presetDialogs));
    std::unique_ptr<IResultExporter> exporter = makeResultExporter(*kind);
    QCoro::Task<QByteArray> building = exporter->exportResults(results, examTemplate);
    const QByteArray bytes = co_await building;
    QCoro::Task<std::optional<QString>> saving = saver.saveFile(bytes, exportFormatExtension(*kind), name);
    co_return co_await saving;
}

// An empty text means there is no store, and `startWebhookSync` then shows nothing. A missing
// address gives a hint to set it, without contacting the service.
QCoro::Task<QString> ExportController::triggerWebhookSync() {
    if (!m_store) {
        co_return QString();
    }
    if (m_store->webhookUrl().isEmpty()) {
        co_return QStringLiteral("Önce Ayarlar > REST Webhook adresini tanımlayın.");
    }
    QPointer<VelumoStore> store = m_store;
    QCoro::Task<bool> syncing = store->syncToWebhook();
    const bool ok = co_await syncing;
    co_return ok ? QStringLiteral("Sonuçlar servise gönderildi ✓") : QStringLiteral("Servise gönderim başarısız");
}

void ExportController::startExport(const QString& format) {
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // whereas captures would be lost with the temporary lambda at the first suspension.
    [](QPointer<ExportController> self, QString format) -> QCoro::Task<void> {
        std::optional<QString> path;
        QString failure;
        try {
            QCoro::Task<std::optional<QString>> exporting = self->exportWith(format);
            path = co_await exporting;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // The pointer turns null if the controller is destroyed during the wait, so it must be
        // tested before any signal is emitted.
        if (!self) {
            co_return; // the calling page is gone: nothing to show
        }
        if (!failure.isEmpty()) {
            // A failed export must not look like nothing happened: the page says why.
            emit self->saveFailed(QStringLiteral("Dışa aktarılamadı: ") + failure);
        } else if (path) {
            emit self->saved(*path, savedText(*path));
        } else {
            // No path and no error text: the page is told that nothing was saved.
            emit self->cancelled();
        }
    }(QPointer<ExportController>(this), format);
}

void ExportController::startWebhookSync() {
    [](QPointer<ExportController> self) -> QCoro::Task<void> {
        QCoro::Task<QString> syncing = self->triggerWebhookSync();
        const QString text = co_await syncing;
        // Tested after the wait, for the same reason as in `startExport`.
        if (self && !text.isEmpty()) {
            emit self->message(text);
        }
    }(QPointer<ExportController>(this));
}
