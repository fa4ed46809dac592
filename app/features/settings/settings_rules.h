#pragma once
// The settings screen's texts that follow the store's values.

#include <QString>

namespace velumo::settings {

// The webhook card's subtitle: the address, or "POST · Bearer Token tanımlanmadı" without one.
QString webhookSubtitle(const QString& webhookUrl);
// Its button: "Düzenle" with an address, "Ayarla" without.
QString webhookActionLabel(const QString& webhookUrl);

} // namespace velumo::settings
