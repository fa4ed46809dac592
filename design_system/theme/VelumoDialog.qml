import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velumo.DesignSystem

// Dialog frame: `surface`, radius 24, 1-pixel `border` outline, padding 24, centred over the window.
// Under the window chrome it opens in the page area (the title bar stays usable); elsewhere it is an
// ordinary modal dialog.
Dialog {
    id: dialog

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property var modalHub: VelumoModal.hub
    readonly property bool layered: modalHub !== null && modalHub.hasLayer
    // Escape and a press on the dimmed page (or outside the dialog) close it.
    property bool dismissible: true

    modal: !layered
    dim: !layered
    focus: true
    padding: 24
    anchors.centerIn: T.Overlay.overlay
    // Not dismissible: only the popup's own buttons close it (no Escape, no press outside).
    closePolicy: !dismissible ? Popup.NoAutoClose
                              : layered ? Popup.CloseOnEscape : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: if (layered) modalHub.opened(dialog)
    onClosed: if (modalHub) modalHub.closed(dialog)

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
