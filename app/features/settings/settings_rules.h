#pragma once
// The settings screen's texts that follow the store's values.

#include <QString>

namespace velumo::settings {

// The webhook card's subtitle: the address (without a user name or password it may carry), or
// "POST · Bearer Token tanımlanmadı" without one.
QString webhookSubtitle(const QString& webhookUrl);
// A warning when the token would go to another machine over plain http; empty otherwise.
QString webhookWarning(const QString& webhookUrl, const QString& token);
// Its button: "Düzenle" with an address, "Ayarla" without.
QString webhookActionLabel(const QString& webhookUrl);

} // namespace velumo::settings
