#pragma once

#include "../theme/velumo_tokens.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

enum class PillTone { ok, warn, info };

namespace velumo {
// ok → success, warn → warning, info → info.
QColor pillToneColor(const VelumoTokens& tokens, PillTone tone);
// Behind the dot and the label: the tone colour at 12 % opacity.
QColor pillBackground(const VelumoTokens& tokens, PillTone tone);
} // namespace velumo

// QML: `MicroStatusPill { tone: PillTone.warn }`.
class PillToneQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PillTone)
    QML_SINGLETON
    Q_PROPERTY(int ok READ ok CONSTANT)
    Q_PROPERTY(int warn READ warn CONSTANT)
    Q_PROPERTY(int info READ info CONSTANT)

public:
    using QObject::QObject;
    int ok() const { return static_cast<int>(PillTone::ok); }
    int warn() const { return static_cast<int>(PillTone::warn); }
    int info() const { return static_cast<int>(PillTone::info); }
    Q_INVOKABLE QColor color(const VelumoTokens& tokens, int tone) const;
    Q_INVOKABLE QColor background(const VelumoTokens& tokens, int tone) const;
};
