import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem
import Velumo.Features.Scan

// The scan screens' buttons in one place: "filled" (tone background, white text), "outlined" (tone
// text, tone border at 60 %), "text" (tone text only) and "muted" (`surfaceMuted` with a `border`
// line and `textPrimary` text). An icon stands before the label. Disabled buttons fade.
Button {
    id: button

    property string kind: "filled"
    property color tone: tokens.accent
    property bool compact: false
    property bool busyIndicator: false
    property string iconName
    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property color contentColor: kind === "filled" ? "white" : kind === "muted" ? tokens.textPrimary : tone
    property color iconColor: contentColor

    leftPadding: compact ? 12 : 16
    rightPadding: compact ? 12 : 16
    topPadding: compact ? 8 : 12
    bottomPadding: compact ? 8 : 12
    font.bold: true
    font.pixelSize: compact ? 13 : 14
    hoverEnabled: true

    background: Rectangle {
        radius: 12
        color: button.kind === "filled" ? (button.enabled ? button.tone : VelumoTheme.opacity(button.tone, 38))
                                        : button.kind === "muted" ? button.tokens.surfaceMuted
                                        : button.pressed ? VelumoTheme.opacity(button.tone, 14)
                                        : button.hovered ? VelumoTheme.opacity(button.tone, 7) : "transparent"
        border.width: button.kind === "outlined" || button.kind === "muted" ? 1 : 0
        border.color: button.kind === "muted" ? button.tokens.border
                                              : VelumoTheme.opacity(button.tone, button.enabled ? 60 : 25)
        Rectangle {
            visible: button.kind === "filled"
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: button.pressed ? 0.16 : button.hovered ? 0.08 : 0
        }
    }

    contentItem: Item {
        id: content
        // From the label's own width, so a narrower button cuts the label instead of looping its layout.
        readonly property real spinnerPart: (button.busyIndicator ? 24 : 0) + (icon.visible ? 26 : 0)
        implicitWidth: label.implicitWidth + spinnerPart
        implicitHeight: Math.max(label.implicitHeight, 16)
        Row {
            anchors.centerIn: parent
            spacing: 8
            opacity: button.enabled || button.kind === "filled" ? 1 : 0.45
            BusyIndicator {
                visible: button.busyIndicator
                running: visible
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
                contentItem: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.width: 2
                    border.color: button.contentColor
                    RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite }
                    Rectangle { width: 5; height: 5; radius: 2.5; color: button.tokens.accent; x: 5.5; y: -1 }
                }
            }
            VelumoIcon {
                id: icon
                visible: button.iconName !== "" && !button.busyIndicator
                name: button.iconName
                size: 18
                width: 18
                height: 18
                color: button.iconColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                text: button.text
                font: button.font
                color: button.contentColor
                elide: Text.ElideRight
                width: Math.max(0, Math.min(implicitWidth, content.width - content.spinnerPart))
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
