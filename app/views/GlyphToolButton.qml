import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem

// A small round button showing one glyph (back, close, edit, menu), tinted on hover and press only.
ToolButton {
    id: button

    property string glyph
    property color tint: tokens.textPrimary
    // Round by default; text buttons use a rounded rectangle.
    property real cornerRadius: -1
    readonly property velumoTokens tokens: VelumoTokensX.velumo

    text: glyph
    font.pixelSize: 18
    hoverEnabled: true
    implicitWidth: 40
    implicitHeight: 40
    contentItem: Text {
        text: button.text
        font: button.font
        color: button.tint
        opacity: button.enabled ? 1 : 0.45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: button.cornerRadius < 0 ? width / 2 : button.cornerRadius
        color: button.pressed ? VelumoTheme.opacity(button.tint, 14)
                              : button.hovered ? VelumoTheme.opacity(button.tint, 7) : "transparent"
    }
}
