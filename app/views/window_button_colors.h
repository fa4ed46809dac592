#pragma once

#include "theme/velumo_tokens.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velumo {

// The red of a hovered close button, the system's own caption colour for closing.
inline constexpr QRgb kCloseHoverRed = 0xFFE81123;

// Hovered: textPrimary at 8 % (red for the danger button). Not hovered: transparent, given in the hue
// it fades to, so the 110 ms change does not pass through grey.
QColor windowButtonBackground(const VelumoTokens& tokens, bool isDanger, bool isHovered);
// textPrimary, except white on the hovered danger button.
QColor windowButtonIconColor(const VelumoTokens& tokens, bool isDanger, bool isHovered);

} // namespace velumo

class WindowButtonColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QColor background(const VelumoTokens& tokens, bool isDanger, bool isHovered) const {
        return velumo::windowButtonBackground(tokens, isDanger, isHovered);
    }
    Q_INVOKABLE QColor icon(const VelumoTokens& tokens, bool isDanger, bool isHovered) const {
        return velumo::windowButtonIconColor(tokens, isDanger, isHovered);
    }
};
