import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem

// Outlined button: `textPrimary` text and icon, 1-pixel `border` outline, padding 16 × 13, radius 12,
// semi-bold text.
Button {
    id: button

    property string iconName
    readonly property velumoTokens tokens: VelumoTokensX.velumo

    leftPadding: 16
    rightPadding: 16
    topPadding: 13
    bottomPadding: 13
    font.weight: Font.DemiBold
    font.pixelSize: 14
    hoverEnabled: true

    background: Rectangle {
        radius: 12
        color: button.pressed ? VelumoTheme.opacity(button.tokens.textPrimary, 10)
                              : button.hovered ? VelumoTheme.opacity(button.tokens.textPrimary, 5) : "transparent"
        border.color: button.tokens.border
        border.width: 1
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            opacity: button.enabled ? 1 : 0.45
            VelumoIcon {
                visible: button.iconName !== ""
                name: button.iconName
                size: 18
                color: button.tokens.textPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                font: button.font
                color: button.tokens.textPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
