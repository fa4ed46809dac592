import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem
import Velumo.App.Views
import Velumo.Store
import Velumo.App
import Velumo.Features.Detail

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

    Component {
        id: shellComponent
        VelumoAppShell {
            objectName: "shell"
            store: app.store
            selectedIndex: app.selectedIndex
            onSelect: index => app.select(index)
            onScan: app.openScanHub()
            onAbout: app.openAbout()
            onOpenDetail: resultId => app.openSheetDetail(resultId)
        }
    }

    Component {
        id: scanHubComponent
        ScanHubSheet {
            onClosed: destroy()
            onPageRequested: title => navigator.push(placeholderPage, { title: title })
        }
    }

    Component {
        id: sheetDetailComponent
        SheetDetailScreen {
            onBack: navigator.pop()
        }
    }

    Component {
        id: placeholderPage
        PagePlaceholder {
            onBack: navigator.pop()
        }
    }
}
