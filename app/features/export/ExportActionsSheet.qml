import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Export
import Velumo.Features.Scan

// The one place where the store's results become a file (CSV, JSON, Sekonic DAT) or go to the
// service. The page that opens it owns the controller, so outcomes show on that page.
VelumoBottomSheet {
    id: sheet

    required property ExportController exporter
    // Read once, when the sheet is built.
    property string countText

    Component.onCompleted: countText = exporter.countLabel

    Connections {
        target: sheet.exporter
        function onSaved() { if (sheet.opened) sheet.close() }
        function onCancelled() { if (sheet.opened) sheet.close() }
    }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Dışa Aktar"
                font.weight: Font.ExtraBold
                font.pixelSize: 16
                color: sheet.tokens.textPrimary
            }
            MicroStatusPill {
                objectName: "countPill"
                label: sheet.countText
                tone: PillTone.info
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ExportTile {
                objectName: "csvTile"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                badge: "CSV"
                title: "Tablo"
                subtitle: ".csv"
                tone: sheet.tokens.success
                onTapped: sheet.exporter.startExport("csv")
            }
            ExportTile {
                objectName: "jsonTile"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                badge: "JSON"
                title: "Veri Paketi"
                subtitle: ".json"
                tone: sheet.tokens.info
                onTapped: sheet.exporter.startExport("json")
            }
        }
        ExportTile {
            objectName: "datTile"
            Layout.fillWidth: true
            badge: "DAT"
            title: "Klasik Optik (Sekonic / Bilsa)"
            subtitle: ".dat"
            tone: sheet.tokens.warning
            onTapped: sheet.exporter.startExport("dat")
        }
        ScanButton {
            objectName: "sendButton"
            Layout.fillWidth: true
            kind: "filled"
            tone: sheet.tokens.accent
            iconName: "cloudUpload"
            text: "Servise Gönder"
            onClicked: {
                sheet.close()
                sheet.exporter.startWebhookSync()
            }
        }
    }
}
