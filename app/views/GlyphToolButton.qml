import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem

// A small round button showing one glyph (back, close, menu) or a line icon, then an optional label;
// tinted on hover and press only.
ToolButton {
    id: button

    property string glyph
    property string iconName
    property string label
    property color tint: tokens.textPrimary
    // Round by default; text buttons use a rounded rectangle.
    property real cornerRadius: -1
    readonly property velumoTokens tokens: VelumoTokensX.velumo

    text: label !== "" ? label : glyph
    font.pixelSize: 18
    hoverEnabled: true
    implicitWidth: 40
    implicitHeight: 40
    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        opacity: button.enabled ? 1 : 0.45
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            VelumoIcon {
                visible: button.iconName !== ""
                name: button.iconName
                size: 18
                color: button.tint
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: button.iconName === "" || button.label !== ""
                text: button.label !== "" ? button.label : button.glyph
                font: button.font
                color: button.tint
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        radius: button.cornerRadius < 0 ? width / 2 : button.cornerRadius
        color: button.pressed ? VelumoTheme.opacity(button.tint, 14)
                              : button.hovered ? VelumoTheme.opacity(button.tint, 7) : "transparent"
    }
}
