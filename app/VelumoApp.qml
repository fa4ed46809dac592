import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem
import Velumo.App.Views
import Velumo.Store
import Velumo.App
import Velumo.Features.Scan
import Velumo.Features.ScanHub
import Velumo.Features.Detail
import Velumo.Features.Export

// The root view: owns the one store for the whole run, applies its theme (animated over 200 ms), frames
// the page navigator once with the window chrome and shows the shell as the navigator's first page.
Item {
    id: app

    required property WindowControls windowControls
    property int selectedIndex: 0
    readonly property VelumoStore store: VelumoStore {}
    readonly property alias navigator: navigator
    readonly property alias themeScope: theme

    function select(index) {
        selectedIndex = index
    }
    function toggleTheme() {
        ThemeModeRules.toggle(store)
    }
    function openScanHub() {
        const sheet = scanHubComponent.createObject(app, { store: app.store })
        sheet.open()
        return sheet
    }
    // Pushes the detail page of one result; the scan screens and the results list open it.
    function openSheetDetail(resultId) {
        return navigator.push(sheetDetailComponent, { store: app.store, resultId: resultId })
    }
    // The scan screen a section asks for by kind; anything else opens the scan hub.
    function openScanScreen(kind) {
        if (kind === "gallery")
            return app.openSingleImage("")
        if (kind === "folder")
            return app.openBatchScan()
        if (kind === "camera")
            return app.openCamera()
        return app.openScanHub()
    }
    // The one way to open the scan screens (the hub, the home screen's quick-scan bar, "Open with").
    // With a path the single-image screen detects that file at once; without one it opens the picker.
    function openSingleImage(path) {
        return navigator.push(singleImagePage, path ? { initialPath: path } : { pickOnOpen: true })
    }
    function openBatchScan() {
        return navigator.push(batchScanPage)
    }
    function openCamera() {
        return navigator.push(cameraPage)
    }
    // The results list's export sheet and webhook send; both answer in the root's snack bar.
    function openExportSheet() {
        const sheet = exportSheetComponent.createObject(app, { exporter: exporter })
        sheet.open()
        return sheet
    }
    function syncResults() {
        exporter.startWebhookSync()
    }
    function openAbout() {
        return VelumoDialogs.showVelumoAboutDialog(app)
    }

    VelumoThemeScope {
        id: theme
        dark: ThemeModeRules.isDark(app.store.themeMode, ThemeModeRules.systemDark)
        duration: 200
    }

    // The window's clear colour is the page colour, so nothing white shows before or between frames.
    Binding {
        target: app.Window.window
        when: app.Window.window !== null
        property: "color"
        value: theme.tokens.background
    }

    WindowChrome {
        id: chrome
        objectName: "chrome"
        anchors.fill: parent
        windowControls: app.windowControls
        onToggleTheme: app.toggleTheme()

        StackView {
            id: navigator
            objectName: "navigator"
            anchors.fill: parent
            initialItem: shellComponent
        }
    }

    // Messages about keeping the session (a database in use, set aside, not saved), each shown once;
    // they may name a file, so they stay longer than the fixed texts.
    SnackBar {
        id: sessionSnack
        objectName: "sessionSnack"
    }
    Connections {
        target: app.store
        function onSessionNoticeChanged() {
            sessionSnack.show(app.store.sessionNotice, 8000)
        }
    }

    ExportController {
        id: exporter
        store: app.store
        onSaved: (path, text) => exportSnack.show(text)
        onSaveFailed: text => exportSnack.show(text)
        onMessage: text => exportSnack.show(text)
    }
    SnackBar {
        id: exportSnack
        objectName: "exportSnack"
    }
    Component {
        id: exportSheetComponent
        ExportActionsSheet {
            onClosed: destroy()
        }
    }

    Component {
        id: shellComponent
        VelumoAppShell {
            objectName: "shell"
            store: app.store
            selectedIndex: app.selectedIndex
            onSelect: index => app.select(index)
            onScan: app.openScanHub()
            onAbout: app.openAbout()
            onScanRequested: kind => app.openScanScreen(kind)
            onResultRequested: resultId => app.openSheetDetail(resultId)
            onExportRequested: app.openExportSheet()
            onSyncRequested: app.syncResults()
        }
    }

    Component {
        id: scanHubComponent
        ScanHubSheet {
            onClosed: destroy()
            onCamera: app.openCamera()
            onGallery: app.openSingleImage("")
            onFolder: app.openBatchScan()
        }
    }

    Component {
        id: sheetDetailComponent
        SheetDetailScreen {
            onBack: navigator.pop()
        }
    }

    Component {
        id: singleImagePage
        SingleImageScanScreen {
            objectName: "singleImageScreen"
            store: app.store
            onBack: navigator.pop()
            onOpenDetail: resultId => app.openSheetDetail(resultId)
        }
    }

    Component {
        id: batchScanPage
        BatchFolderScanScreen {
            objectName: "batchScanScreen"
            store: app.store
            onBack: navigator.pop()
            onOpenDetail: resultId => app.openSheetDetail(resultId)
            // Its doubtful questions are settled on the sheet's detail.
            onOpenSuspectResolver: resultId => app.openSheetDetail(resultId)
        }
    }

    // The camera page gives its place to the screen chosen on it, so going back from that screen
    // returns to where the camera was chosen.
    Component {
        id: cameraPage
        LiveCameraScanScreen {
            objectName: "cameraScreen"
            store: app.store
            onBack: navigator.pop()
            onReplaceWithSingleImage: navigator.replace(singleImagePage, { pickOnOpen: true })
            onReplaceWithBatch: navigator.replace(batchScanPage)
        }
    }
}
