import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velumo.DesignSystem

// Short confirmations and failures at the bottom of the window. A new message replaces the one shown.
// Fixed texts stay four seconds.
Popup {
    id: snack

    property string text
    property int duration: 4000
    // Space kept free below the bar (a screen's bottom dock stays usable while it shows).
    property real spaceBelow: 24
    readonly property velumoTokens tokens: VelumoTokensX.velumo

    function show(message, durationMs) {
        text = message
        timer.interval = durationMs === undefined ? duration : durationMs
        open()
        timer.restart()
    }

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height - spaceBelow : 0
    width: parent ? Math.min(560, parent.width - 32) : 560
    padding: 14
    leftPadding: 18
    rightPadding: 18
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: 12
        color: snack.tokens.textPrimary
    }

    contentItem: Text {
        text: snack.text
        color: snack.tokens.surface
        font.pixelSize: 14
        font.weight: Font.Medium
        wrapMode: Text.Wrap
    }

    Timer {
        id: timer
        interval: snack.duration
        onTriggered: snack.close()
    }
}
