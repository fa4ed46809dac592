import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Scan

// The compact layout's dock: a status header that folds the options out, a warning strip while
// folded, and the two steps (with the way to the detail once a result is read).
Rectangle {
    id: dock

    required property SingleImageScanController controller
    // The screen's height: the options take at most 42 % of it.
    property real screenHeight: 800
    property bool expanded: false
    signal flatten
    signal read
    signal openDetail(string resultId)

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    color: tokens.surface
    implicitHeight: column.implicitHeight + 16

    Rectangle {
        width: parent.width
        height: 1
        color: dock.tokens.border
    }

    ColumnLayout {
        id: column
        x: 14
        y: 8
        width: parent.width - 28
        spacing: 8

        Item {
            objectName: "dockHeader"
            Layout.fillWidth: true
            implicitHeight: 40
            MouseArea {
                anchors.fill: parent
                onClicked: dock.expanded = !dock.expanded
            }
            Rectangle {
                width: 28
                height: 4
                radius: 2
                color: dock.tokens.surfaceMuted
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
            }
            RowLayout {
                anchors.fill: parent
                anchors.topMargin: 8
                MicroStatusPill {
                    objectName: "dockPill"
                    Layout.maximumWidth: parent.width - toggle.width - 12
                    label: dock.controller.dockPillLabel
                    tone: dock.controller.dockPillTone
                }
                Item { Layout.fillWidth: true }
                Text {
                    id: toggle
                    text: dock.expanded ? "Gizle ▾" : "Seçenekler ▴"
                    color: dock.tokens.textMuted
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
        }

        Flickable {
            id: options
            objectName: "dockOptions"
            Layout.fillWidth: true
            Layout.preferredHeight: dock.expanded ? Math.min(optionsColumn.implicitHeight, dock.screenHeight * 0.42) : 0
            visible: opacity > 0
            opacity: dock.expanded ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
            contentHeight: optionsColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: optionsColumn
                width: options.width
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    ScanButton {
                        objectName: "dockAutoButton"
                        Layout.fillWidth: true
                        kind: "outlined"
                        compact: true
                        tone: dock.tokens.textPrimary
                        text: "Otomatik"
                        enabled: dock.controller.canReset
                        onClicked: dock.controller.resetCorners()
                    }
                    ScanButton {
                        objectName: "dockFullFrameButton"
                        Layout.fillWidth: true
                        kind: "outlined"
                        compact: true
                        tone: dock.tokens.textPrimary
                        text: "Tüm Kare"
                        enabled: !dock.controller.busy
                        onClicked: dock.controller.setFullFrameCorners()
                    }
                }
                ScanMessageBox {
                    Layout.fillWidth: true
                    message: dock.controller.message
                    fontSize: 12
                }
                ScanResultCard {
                    Layout.fillWidth: true
                    visible: dock.controller.liveResultId !== ""
                    result: dock.controller.liveResultCard
                    onOpen: id => dock.openDetail(id)
                }
            }
        }

        RowLayout {
            objectName: "dockWarningStrip"
            Layout.fillWidth: true
            visible: !dock.expanded && dock.controller.message !== ""
            spacing: 6
            Text { text: "⚠"; color: dock.tokens.warning; font.pixelSize: 12 }
            Text {
                Layout.fillWidth: true
                text: dock.controller.message
                color: dock.tokens.warning
                font.pointSize: 11.5 * 0.75
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ScanButton {
                objectName: "dockFlattenButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: "outlined"
                tone: dock.tokens.info
                text: "1. Düzleştir"
                iconName: "crop"
                enabled: dock.controller.canStep
                onClicked: dock.flatten()
            }
            ScanButton {
                objectName: "dockReadButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                kind: "filled"
                tone: dock.tokens.accent
                text: "2. Oku"
                iconName: "scan"
                enabled: dock.controller.canStep
                onClicked: dock.read()
            }
            ScanButton {
                objectName: "dockDetailButton"
                visible: dock.controller.liveResultId !== ""
                kind: "outlined"
                tone: dock.tokens.accent
                text: ""
                iconName: "openInNew"
                ToolTip.visible: hovered
                ToolTip.text: "Detay / Düzenle"
                onClicked: dock.openDetail(dock.controller.liveResultId)
            }
        }
    }
}
