/*
 * Works out whether the dark theme applies and changes the store's mode on request. The free
 * functions hold the rules; ThemeModeRules offers them to QML and signals when the desktop palette
 * changes, so that systemDark is read again.
 */
#include "theme_mode_rules.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace velumo::app {

bool isDarkMode(VelumoStore::ThemeMode mode, bool systemIsDark) {
    switch (mode) {
    case VelumoStore::ThemeMode::light:
        return false;
    case VelumoStore::ThemeMode::dark:
        return true;
    case VelumoStore::ThemeMode::followSystem:
        return systemIsDark;
    }
    // Reached only by a value outside the enum, which isDark can produce by casting any int; it
    // counts as light.
    return false;
}

VelumoStore::ThemeMode toggledThemeMode(VelumoStore::ThemeMode mode, bool systemIsDark) {
    return isDarkMode(mode, systemIsDark) ? VelumoStore::ThemeMode::light : VelumoStore::ThemeMode::dark;
}

bool systemPrefersDark() {
    // Lightness runs from 0 to 255, so 127 is dark and 128 is light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace velumo::app

ThemeModeRules::ThemeModeRules(QObject* parent) : QObject(parent) {
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

bool ThemeModeRules::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees the events of other objects too; the first test
    // keeps it to one signal per change.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        emit systemDarkChanged();
    }
    return QObject::eventFilter(watched, event);
}

bool ThemeModeRules::isDark(int mode, bool systemDark) const {
    return velumo::app::isDarkMode(static_cast<VelumoStore::ThemeMode>(mode), systemDark);
}

void ThemeModeRules::toggle(VelumoStore* store) const {
    toggleWith(store, velumo::app::systemPrefersDark());
}

void ThemeModeRules::toggleWith(VelumoStore* store, bool systemDark) const {
    if (store) {
        store->setThemeMode(velumo::app::toggledThemeMode(store->themeMode(), systemDark));
    }
}

void ThemeModeRules::setMode(VelumoStore* store, int mode) const {
    // Numbers outside the enum's range are ignored and the mode stays.
    if (store && mode >= 0 && mode <= static_cast<int>(VelumoStore::ThemeMode::followSystem)) {
        store->setThemeMode(static_cast<VelumoStore::ThemeMode>(mode));
    }
}
