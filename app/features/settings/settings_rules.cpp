#include "settings_rules.h"

namespace velumo::settings {

QString webhookSubtitle(const QString& webhookUrl) {
    return webhookUrl.isEmpty() ? QStringLiteral("POST · Bearer Token tanımlanmadı") : webhookUrl;
}

QString webhookActionLabel(const QString& webhookUrl) {
    return webhookUrl.isEmpty() ? QStringLiteral("Ayarla") : QStringLiteral("Düzenle");
}

} // namespace velumo::settings
