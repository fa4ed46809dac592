#pragma once

#include <QColor>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The thirteen colour roles of the product, one set for the light and one for the dark theme.
// A value type: QML reads it as `velumoTokens` (VelumoTokensX.velumo.accent, ...).
class VelumoTokens {
    Q_GADGET
    QML_VALUE_TYPE(velumoTokens)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor surfaceMuted MEMBER surfaceMuted)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary)
    Q_PROPERTY(QColor textMuted MEMBER textMuted)
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QColor info MEMBER info)
    Q_PROPERTY(QColor success MEMBER success)
    Q_PROPERTY(QColor warning MEMBER warning)
    Q_PROPERTY(QColor brandDeep MEMBER brandDeep)
    Q_PROPERTY(QColor brandDeeper MEMBER brandDeeper)
    Q_PROPERTY(QColor accentSoft MEMBER accentSoft)

public:
    QColor background;
    QColor surface;
    QColor surfaceMuted;
    QColor border;
    QColor textPrimary;
    QColor textMuted;
    QColor accent;
    QColor info;
    QColor success;
    QColor warning;
    QColor brandDeep;
    QColor brandDeeper;
    QColor accentSoft;

    static VelumoTokens light();
    static VelumoTokens dark();

    // Every role interpolated between this set and `other` at t (used while the theme animates).
    VelumoTokens lerp(const VelumoTokens& other, double t) const;
    // From QML: anything that is not a token set leaves this set unchanged.
    Q_INVOKABLE VelumoTokens lerp(const QVariant& other, double t) const;

    bool operator==(const VelumoTokens& other) const = default;
};

Q_DECLARE_METATYPE(VelumoTokens)
