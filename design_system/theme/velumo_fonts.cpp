/*
 * Chooses font families by checking an ordered wish list against the installed ones, ending in a
 * generic family name. The pick functions work on the list they are given, while sansFamily() and
 * monoFamily() query the font database once and keep the answer.
 */
#include "velumo_fonts.h"

#include <QFontDatabase>

namespace velumo {

namespace {
QString firstInstalled(const QStringList& wanted, const QStringList& installed, const QString& fallback) {
    // The order of the wish list decides, not that of the installed fonts.
    for (const QString& family : wanted) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return family;
        }
    }
    return fallback;
}
} // namespace

QString pickSansFamily(const QStringList& installed) {
    return firstInstalled({"Inter", "Noto Sans", "DejaVu Sans"}, installed, QStringLiteral("sans-serif"));
}

QString pickMonoFamily(const QStringList& installed) {
    return firstInstalled({"Consolas", "DejaVu Sans Mono", "Noto Sans Mono", "Liberation Mono"}, installed,
                          QStringLiteral("monospace"));
}

QString sansFamily() {
    // Evaluated on the first call, which therefore needs a running QGuiApplication; fonts added
    // later do not change the result.
    static const QString family = pickSansFamily(QFontDatabase::families());
    return family;
}

QString monoFamily() {
    static const QString family = pickMonoFamily(QFontDatabase::families());
    return family;
}

} // namespace velumo
