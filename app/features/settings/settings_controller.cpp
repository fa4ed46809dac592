/*
 * Links the settings screen to the store: reads go through the store's current values to the text
 * rules, and changes go back through the two setters. The store's change signal is relayed, so the
 * screen's bindings follow edits made elsewhere too. Without a store the getters fall back to
 * defaults and the setters do nothing.
 */
#include "settings_controller.h"

#include "settings_rules.h"

#include <QVariantMap>

void SettingsController::setStore(VelumoStore* store) {
    if (store == m_store) {
        return;
    }
    disconnect(m_connection);
    m_store = store;
    if (store) {
        m_connection = connect(store, &VelumoStore::changed, this, &SettingsController::changed);
    }
    emit storeChanged();
    // The theme and webhook properties listen to this signal and not to storeChanged, so a new
    // store needs both.
    emit changed();
}

QVariantList SettingsController::themeSegments() const {
    using Mode = VelumoStore::ThemeMode;
    // The labels hold non-ASCII letters such as "ı", hence the UTF-8 conversion.
    const auto segment = [](Mode mode, const char* label) {
        return QVariantMap{{"value", static_cast<int>(mode)}, {"label", QString::fromUtf8(label)}};
    };
    return {segment(Mode::followSystem, "Sistem"), segment(Mode::light, "Açık"), segment(Mode::dark, "Koyu")};
}

int SettingsController::themeMode() const {
    return static_cast<int>(m_store ? m_store->themeMode() : VelumoStore::ThemeMode::light);
}

QString SettingsController::webhookSubtitle() const {
    return velumo::settings::webhookSubtitle(m_store ? m_store->webhookUrl() : QString());
}

QString SettingsController::webhookWarning() const {
    return m_store ? velumo::settings::webhookWarning(m_store->webhookUrl(), m_store->webhookToken()) : QString();
}

QString SettingsController::webhookActionLabel() const {
    return velumo::settings::webhookActionLabel(m_store ? m_store->webhookUrl() : QString());
}

void SettingsController::setThemeMode(int mode) {
    using Mode = VelumoStore::ThemeMode;
    // QML passes a bare int, so it is checked before the cast. The range relies on light being the
    // lowest mode and followSystem the highest, whatever order the segments are shown in.
    if (!m_store || mode < static_cast<int>(Mode::light) || mode > static_cast<int>(Mode::followSystem)) {
        return;
    }
    m_store->setThemeMode(static_cast<Mode>(mode));
}

void SettingsController::saveWebhook(const QString& url, const QString& token) {
    if (m_store) {
        m_store->updateWebhook(url, token);
    }
}
