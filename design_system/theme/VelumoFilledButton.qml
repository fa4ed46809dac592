import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem

// Filled button: `accent` background, white bold text and icon, padding 18 × 14, radius 12.
Button {
    id: button

    property string iconName
    // The accent by default; a few places (the scan hub) use another tone.
    property color fill: tokens.accent
    readonly property velumoTokens tokens: VelumoTokensX.velumo

    leftPadding: 18
    rightPadding: 18
    topPadding: 14
    bottomPadding: 14
    font.bold: true
    font.pixelSize: 14
    hoverEnabled: true

    background: Rectangle {
        radius: 12
        color: button.enabled ? button.fill : VelumoTheme.opacity(button.fill, 38)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: button.pressed ? 0.16 : button.hovered ? 0.08 : 0
        }
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            VelumoIcon {
                visible: button.iconName !== ""
                name: button.iconName
                size: 18
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.text
                font: button.font
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
