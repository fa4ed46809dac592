// VelumoStore::syncToWebhook: the webhook delivery of the store's results.

#include "app/bootstrap/velumo_store.h"
#include "omr_data/connectors/rest_webhook_connector.h"

#include <QHash>
#include <QPointer>
#include <nlohmann/json.hpp>

namespace {

// What the endpoint received for one result. Two values with the same id and the same mark JSON
// are the same delivery; an edit made while the request ran changes the JSON (and clears synced),
// so such a result is left for the next sync instead of being marked as delivered.
std::string deliveredForm(const OmrSheetResult& result, const ExamTemplate& examTemplate) {
    return result.toMarkJson(examTemplate.templateId, examTemplate.templateTitle).dump();
}

} // namespace

QCoro::Task<bool> VelumoStore::syncToWebhook() {
    if (m_webhookUrl.isEmpty() || m_results.isEmpty()) {
        emit changed();
        co_return false;
    }

    const QList<OmrSheetResult> sent = m_results;
    const ExamTemplate examTemplate = activeTemplate();
    std::unique_ptr<IRemoteServiceConnector> connector =
        m_webhookConnectorFactory ? m_webhookConnectorFactory(m_webhookUrl, m_webhookToken)
                                  : std::make_unique<RestWebhookConnector>(m_webhookUrl, m_webhookToken);

    QPointer<VelumoStore> self(this);
    const bool accepted = connector ? co_await connector->sendResults(sent, examTemplate) : false;
    if (self.isNull()) {
        // The store went away while the request ran; there is nothing left to mark.
        co_return accepted;
    }

    if (accepted) {
        QHash<QString, std::string> deliveredById;
        deliveredById.reserve(sent.size());
        for (const OmrSheetResult& result : sent) {
            deliveredById.insert(result.id, deliveredForm(result, examTemplate));
        }
        QList<OmrSheetResult> updated = m_results;
        QList<qsizetype> marked;
        for (qsizetype i = 0; i < updated.size(); ++i) {
            OmrSheetResult& result = updated[i];
            const auto delivered = deliveredById.constFind(result.id);
            if (delivered != deliveredById.cend() && *delivered == deliveredForm(result, examTemplate) &&
                !result.synced) {
                result = result.copyWith({.synced = true});
                marked.append(i);
            }
        }
        m_results = std::move(updated);
        _keepReplacedAt(marked);
    }
    emit changed();
    co_return accepted;
}
