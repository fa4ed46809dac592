import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.App.Views
import Velumo.Features.Detail

// The image pane: flat, overlay or source image in a zoom view, and the corner button (a spinner
// while the sheet is read again).
Rectangle {
    id: pane

    required property SheetDetailPresenter presenter
    // -1 until the user (or a re-read) picks a layer.
    property int imageLayer: -1
    property bool rescanning: false
    signal layerRequested(int layer)
    signal editCorners

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    // A bool, not the width: the state (and its file checks) is built again only when the layout flips.
    readonly property bool narrowHeader: presenter.narrowInspectorHeader(header.width)
    readonly property var state_: presenter.found ? presenter.inspector(imageLayer, narrowHeader) : ({})
    readonly property var corner: state_.corner || ({})

    radius: 18
    color: tokens.surface
    border.color: tokens.border

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        RowLayout {
            id: header
            Layout.fillWidth: true
            Layout.margins: 10
            spacing: 8

            Flickable {
                id: layerScroll
                Layout.fillWidth: true
                implicitHeight: layers.implicitHeight
                contentWidth: pane.state_.narrow ? layers.implicitWidth : width
                contentHeight: layers.implicitHeight
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: pane.state_.narrow === true
                clip: true
                VelumoPillSegmentedControl {
                    id: layers
                    objectName: "layerControl"
                    width: pane.state_.narrow ? implicitWidth : layerScroll.width
                    segments: pane.state_.segments || []
                    selected: pane.state_.layer
                    expand: pane.state_.narrow !== true
                    compact: true
                    onChanged: value => pane.layerRequested(value)
                }
            }

            BusyIndicator {
                objectName: "rescanSpinner"
                visible: pane.rescanning
                running: visible
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
            }

            Button {
                id: cornerButton
                objectName: "cornerButton"
                visible: !pane.rescanning
                enabled: pane.corner.enabled === true
                readonly property color tint: pane.corner.manual ? pane.tokens.warning : pane.tokens.textPrimary
                text: pane.state_.narrow ? "" : (pane.corner.label || "")
                Accessible.name: pane.corner.label || "Köşe Düzelt"
                Accessible.description: pane.corner.tooltip || ""
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: pane.corner.tooltip || ""
                onClicked: pane.editCorners()
                padding: 10
                contentItem: Row {
                    spacing: 6
                    opacity: cornerButton.enabled ? 1 : 0.45
                    VelumoIcon { name: "focusFrame"; size: 18; color: cornerButton.tint; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        visible: cornerButton.text !== ""
                        text: cornerButton.text
                        color: cornerButton.tint
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    radius: 12
                    color: cornerButton.hovered && cornerButton.enabled ? VelumoTheme.opacity(cornerButton.tint, 6) : "transparent"
                    border.color: pane.corner.manual ? pane.tokens.warning : pane.tokens.border
                }
                // The tooltip also explains a disabled button.
                MouseArea {
                    anchors.fill: parent
                    enabled: !cornerButton.enabled
                    hoverEnabled: true
                    ToolTip.visible: containsMouse
                    ToolTip.text: pane.corner.tooltip || ""
                }
            }
        }

        VelumoDivider { Layout.fillWidth: true }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            ZoomableFileImage {
                id: zoom
                objectName: "zoomView"
                anchors.fill: parent
                anchors.margins: 8
                visible: pane.state_.showImage === true
                source: visible ? pane.state_.path : ""
                minScale: 0.8
                maxScale: 5
            }

            Column {
                objectName: "imagePlaceholder"
                anchors.centerIn: parent
                visible: pane.state_.showImage !== true
                spacing: 8
                VelumoIcon { name: "scanner"; size: 40; color: pane.tokens.textMuted; anchors.horizontalCenter: parent.horizontalCenter }
                Text {
                    text: "Görüntü dosyası yok (Kamera simülasyonu)"
                    color: pane.tokens.textMuted
                    font.pixelSize: 13
                }
            }
        }
    }
}
