#pragma once

#include "app/bootstrap/velumo_store.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velumo::app {

// The title bar's theme button: dark goes to light; light and follow-system go to dark — except a
// follow-system mode on a dark desktop, which goes to light: the button then reads "Açık Tema" (it
// labels the brightness in effect), and switching to dark would change nothing the user can see.
VelumoStore::ThemeMode toggledThemeMode(VelumoStore::ThemeMode mode, bool systemIsDark);
// The brightness in effect: follow-system takes the desktop's.
bool isDarkMode(VelumoStore::ThemeMode mode, bool systemIsDark);
// Qt 6.4 has no colour-scheme query; a dark window colour in the desktop palette is the best signal.
bool systemPrefersDark();

} // namespace velumo::app

class ThemeModeRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)

public:
    explicit ThemeModeRules(QObject* parent = nullptr);

    bool systemDark() const { return velumo::app::systemPrefersDark(); }
    Q_INVOKABLE bool isDark(int mode, bool systemDark) const;
    // Sets the store's mode to the toggled one (the store notifies only when it changes).
    Q_INVOKABLE void toggle(VelumoStore* store) const;
    // The same with an explicit desktop brightness (tests, and callers that know it).
    Q_INVOKABLE void toggleWith(VelumoStore* store, bool systemDark) const;
    Q_INVOKABLE void setMode(VelumoStore* store, int mode) const;

signals:
    void systemDarkChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
