/*
 * Passes the theme's colour and font calls on to the free functions in velumo, so QML and C++
 * share one set of rules.
 */
#include "velumo_theme.h"

#include "color_opacity.h"
#include "velumo_fonts.h"

QColor VelumoTheme::opacity(const QColor& color, double percent) const {
    return velumo::withOpacity(color, percent);
}

QColor VelumoTheme::mix(const QColor& from, const QColor& to, double t) const {
    return velumo::lerpColor(from, to, t);
}

// The property can be declared constant because the function called here caches its result.
QString VelumoTheme::sansFamily() const {
    return velumo::sansFamily();
}

QString VelumoTheme::monoFamily() const {
    return velumo::monoFamily();
}
