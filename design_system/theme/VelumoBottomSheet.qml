import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velumo.DesignSystem

// Bottom sheet: `surface`, top corners rounded 24, bottom corners square, a grab handle on top.
// Like VelumoDialog it opens over the page area under the window chrome, modal elsewhere. It is opened
// by code only (no edge drag) and can be dragged down to dismiss.
Drawer {
    id: sheet

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property var modalHub: VelumoModal.hub
    readonly property bool layered: modalHub !== null && modalHub.hasLayer
    property bool dismissible: true

    modal: !layered
    dim: !layered
    focus: true
    dragMargin: 0
    // Not dismissible: only the popup's own buttons close it (no Escape, no press outside).
    closePolicy: !dismissible ? Popup.NoAutoClose
                              : layered ? Popup.CloseOnEscape : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: if (layered) modalHub.opened(sheet)
    onClosed: if (modalHub) modalHub.closed(sheet)

    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    topPadding: 28
    leftPadding: 20
    rightPadding: 20
    bottomPadding: 20

    background: Item {
        clip: true
        Rectangle {
            width: parent.width
            // Extends below the sheet so that only the top corners show their radius.
            height: parent.height + 24
            radius: 24
            color: sheet.tokens.surface
        }
        Rectangle {
            width: 40
            height: 4
            radius: 2
            y: 10
            anchors.horizontalCenter: parent.horizontalCenter
            color: sheet.tokens.surfaceMuted
        }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.45)
    }
}
