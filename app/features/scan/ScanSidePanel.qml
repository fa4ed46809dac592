import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Scan

// The desktop side panel: the image, how its paper was found, the two steps, the corner shortcuts,
// the last warning and the result read.
Flickable {
    id: panel

    required property SingleImageScanController controller
    signal flatten
    signal read
    signal openDetail(string resultId)

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        width: panel.width
        spacing: 12

        VelumoCard {
            Layout.fillWidth: true
            implicitHeight: cardColumn.implicitHeight + 32

            ColumnLayout {
                id: cardColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                Text {
                    objectName: "fileName"
                    Layout.fillWidth: true
                    text: panel.controller.fileName
                    font.bold: true
                    font.pixelSize: 15
                    color: panel.tokens.textPrimary
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    MicroStatusPill {
                        objectName: "sourcePill"
                        visible: panel.controller.hasDetection
                        label: panel.controller.sourcePillLabel
                        tone: panel.controller.sourcePillTone
                    }
                    MicroStatusPill {
                        objectName: "editedPill"
                        visible: panel.controller.cornersEdited
                        label: "Köşeler Düzenlendi"
                        tone: PillTone.info
                    }
                }
                ScanButton {
                    objectName: "flattenButton"
                    Layout.fillWidth: true
                    kind: "outlined"
                    tone: panel.tokens.info
                    text: "1. Düzleştir"
                    iconName: "crop"
                    enabled: panel.controller.canStep
                    onClicked: panel.flatten()
                }
                ScanButton {
                    objectName: "readButton"
                    Layout.fillWidth: true
                    kind: "filled"
                    tone: panel.tokens.accent
                    text: "2. Oku"
                    iconName: "scan"
                    enabled: panel.controller.canStep
                    onClicked: panel.read()
                }
                RowLayout {
                    Layout.fillWidth: true
                    ScanButton {
                        objectName: "autoButton"
                        Layout.fillWidth: true
                        kind: "text"
                        tone: panel.tokens.textPrimary
                        text: "Otomatik"
                        iconName: "autoFix"
                        enabled: panel.controller.canReset
                        onClicked: panel.controller.resetCorners()
                    }
                    ScanButton {
                        objectName: "fullFrameButton"
                        Layout.fillWidth: true
                        kind: "text"
                        tone: panel.tokens.textPrimary
                        text: "Tüm Kare"
                        iconName: "fullFrame"
                        enabled: !panel.controller.busy
                        onClicked: panel.controller.setFullFrameCorners()
                    }
                }
            }
        }

        ScanMessageBox {
            objectName: "messageCard"
            Layout.fillWidth: true
            message: panel.controller.message
        }

        ScanResultCard {
            objectName: "resultCard"
            Layout.fillWidth: true
            visible: panel.controller.liveResultId !== ""
            result: panel.controller.liveResultCard
            onOpen: id => panel.openDetail(id)
        }
    }
}
