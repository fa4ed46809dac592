import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Scan
import Velumo.Features.Export

// Reads every sheet of a folder against the active exam with live figures; the rows can be filtered,
// searched, opened and resolved, and the store's results exported or sent.
Rectangle {
    id: screen

    required property VelumoStore store
    property PresetDialogs presetDialogs: null
    property string engineDir
    property string sampleFolder

    signal back
    signal openDetail(string resultId)
    // The row's first open suspect, to be resolved.
    signal openSuspectResolver(string resultId)

    readonly property bool desktop: ResponsiveBreakpoints.isDesktop(width)
    readonly property alias controller: controller
    readonly property alias exporter: exporter
    readonly property velumoTokens tokens: VelumoTokensX.velumo
    color: tokens.background

    BatchScanController {
        id: controller
        store: screen.store
        presetDialogs: screen.presetDialogs
        engineDir: screen.engineDir
        sampleFolder: screen.sampleFolder
        onSnack: text => snack.show(text)
    }

    ExportController {
        id: exporter
        store: screen.store
        presetDialogs: screen.presetDialogs
        onSaved: (path, text) => snack.show(text)
        onSaveFailed: text => snack.show(text)
        onMessage: text => snack.show(text)
    }

    function openExportSheet() {
        const sheet = exportSheetComponent.createObject(screen, { exporter: exporter })
        sheet.open()
        return sheet
    }

    Component {
        id: exportSheetComponent
        ExportActionsSheet {
            onClosed: destroy()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScanPageBar {
            Layout.fillWidth: true
            title: "Klasörden Toplu Okuma · " + controller.templateTitle
            onBack: screen.back()

            ScanButton {
                objectName: "stopButton"
                visible: controller.scanning
                kind: "outlined"
                tone: screen.tokens.warning
                compact: !screen.desktop
                text: "Durdur"
                onClicked: controller.stop()
            }
            ScanButton {
                objectName: "exportButton"
                visible: controller.rowCount > 0
                kind: "text"
                tone: screen.tokens.textPrimary
                compact: !screen.desktop
                text: screen.desktop ? "Dışa Aktar" : ""
                iconName: "download"
                ToolTip.visible: !screen.desktop && hovered
                ToolTip.text: "Dışa Aktar"
                onClicked: screen.openExportSheet()
            }
            ScanButton {
                objectName: "sendButton"
                visible: controller.rowCount > 0
                kind: "filled"
                tone: screen.tokens.accent
                compact: !screen.desktop
                text: screen.desktop ? "Servise Gönder" : ""
                iconName: "send"
                ToolTip.visible: !screen.desktop && hovered
                ToolTip.text: "Servise Gönder"
                onClicked: exporter.startWebhookSync()
            }
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: screen.desktop ? 20 : 12
            Layout.rightMargin: screen.desktop ? 20 : 12
            Layout.bottomMargin: screen.desktop ? 20 : 12
            columns: screen.desktop ? 2 : 1
            columnSpacing: 20
            rowSpacing: 14

            BatchControlPane {
                Layout.preferredWidth: screen.desktop ? 360 : -1
                Layout.fillWidth: !screen.desktop
                Layout.alignment: Qt.AlignTop
                controller: screen.controller
            }
            BatchResultsPane {
                objectName: "resultsPane"
                Layout.fillWidth: true
                Layout.fillHeight: true
                controller: screen.controller
                onOpen: id => screen.openDetail(id)
                onResolve: id => screen.openSuspectResolver(id)
            }
        }
    }

    SnackBar {
        id: snack
        objectName: "snack"
    }
}
