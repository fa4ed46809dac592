#pragma once

#include "velumo_tokens.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// QML face of the theme: the two token sets, the faces, and the one alpha rule. Pure functions and
// constants only; the theme in effect lives in the window (VelumoThemeScope / VelumoTokensX).
class VelumoTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString sansFamily READ sansFamily CONSTANT)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)

public:
    using QObject::QObject;

    Q_INVOKABLE VelumoTokens light() const { return VelumoTokens::light(); }
    Q_INVOKABLE VelumoTokens dark() const { return VelumoTokens::dark(); }
    // The colour with its alpha set to `percent` % (not multiplied).
    Q_INVOKABLE QColor opacity(const QColor& color, double percent) const;
    // The colour `t` of the way from `from` to `to`, channel by channel.
    Q_INVOKABLE QColor mix(const QColor& from, const QColor& to, double t) const;

    QString sansFamily() const;
    QString monoFamily() const;
};
