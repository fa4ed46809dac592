import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Scan

// The folder card (choose a folder, or the test folder) and the live figures of the running batch.
ColumnLayout {
    id: pane

    required property BatchScanController controller
    readonly property velumoTokens tokens: VelumoTokensX.velumo
    spacing: 14

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: folderColumn.implicitHeight + 36
        radius: 20
        border.width: 1
        border.color: pane.tokens.accent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: VelumoTheme.opacity(pane.tokens.accent, 12) }
            GradientStop { position: 1; color: VelumoTheme.opacity(pane.tokens.info, 12) }
        }

        ColumnLayout {
            id: folderColumn
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                VelumoIcon {
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    name: "folder"
                    size: 22
                    color: pane.tokens.info
                }
                Text {
                    objectName: "folderPath"
                    Layout.fillWidth: true
                    text: pane.controller.folderPath !== "" ? pane.controller.folderPath : "Klasör Seç"
                    font.bold: true
                    font.pixelSize: 14
                    color: pane.tokens.textPrimary
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                ScanButton {
                    objectName: "pickFolderButton"
                    Layout.fillWidth: true
                    kind: "filled"
                    tone: pane.tokens.accent
                    text: pane.controller.scanning ? "Okunuyor..." : "Klasör Seç"
                    iconName: "folder"
                    enabled: !pane.controller.scanning
                    onClicked: pane.controller.pickAndScan()
                }
                ScanButton {
                    objectName: "testFolderButton"
                    Layout.fillWidth: true
                    kind: "outlined"
                    tone: pane.tokens.info
                    text: "Test Klasörü"
                    iconName: "sparkle"
                    enabled: !pane.controller.scanning
                    onClicked: pane.controller.scanSampleFolder()
                }
            }
            Text {
                text: "JPG · PNG · TIFF · WEBP · PDF"
                font.pixelSize: 11
                color: pane.tokens.textMuted
            }
        }
    }

    VelumoCard {
        Layout.fillWidth: true
        implicitHeight: statusColumn.implicitHeight + 36

        ColumnLayout {
            id: statusColumn
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: "Okuma Havuzu (" + pane.controller.workerCount + " Çekirdek)"
                    font.bold: true
                    font.pixelSize: 14
                    color: pane.tokens.textPrimary
                    elide: Text.ElideRight
                }
                MicroStatusPill {
                    objectName: "statusPill"
                    label: pane.controller.statusLabel
                    tone: pane.controller.statusTone
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 8
                radius: 4
                color: pane.tokens.surfaceMuted
                Rectangle {
                    objectName: "progressBar"
                    width: parent.width * pane.controller.progress
                    height: parent.height
                    radius: 4
                    color: pane.tokens.info
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "countLine"
                    Layout.fillWidth: true
                    text: pane.controller.countLine
                    font.pixelSize: 13
                    color: pane.tokens.textPrimary
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "timeLine"
                    text: pane.controller.timeLine
                    font.pixelSize: 13
                    color: pane.tokens.textMuted
                }
            }
        }
    }
}
