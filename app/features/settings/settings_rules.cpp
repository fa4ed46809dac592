/*
 * Chooses the webhook card's texts from the address and token alone, leaving address display and
 * the plain-http test to RestWebhookConnector.
 */
#include "settings_rules.h"

#include "omr_data/connectors/rest_webhook_connector.h"

namespace velumo::settings {

QString webhookSubtitle(const QString& webhookUrl) {
    return webhookUrl.isEmpty() ? QStringLiteral("POST · Bearer Token tanımlanmadı")
                                : RestWebhookConnector::displayAddress(webhookUrl);
}

QString webhookWarning(const QString& webhookUrl, const QString& token) {
    return RestWebhookConnector::sendsTokenInTheClear(webhookUrl, token)
               ? QStringLiteral("Uyarı: anahtar şifrelenmeden (http) başka bir makineye gidiyor — https:// kullanın.")
               : QString();
}

// Uses the same emptiness test as webhookSubtitle, so the button and the subtitle agree on whether
// an address is set.
QString webhookActionLabel(const QString& webhookUrl) {
    return webhookUrl.isEmpty() ? QStringLiteral("Ayarla") : QStringLiteral("Düzenle");
}

} // namespace velumo::settings
