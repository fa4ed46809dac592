import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velumo.DesignSystem

// Dialog frame: `surface`, radius 24, 1-pixel `border` outline, padding 24, centred over the window.
Dialog {
    id: dialog

    readonly property velumoTokens tokens: VelumoTokensX.velumo

    modal: true
    padding: 24
    anchors.centerIn: T.Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: dialog.tokens.surface
        radius: 24
        border.color: dialog.tokens.border
        border.width: 1
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.45)
    }
}
