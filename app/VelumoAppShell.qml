import QtQuick
import Velumo.DesignSystem
import Velumo.Store
import Velumo.App
import Velumo.Features.Home
import Velumo.Features.Exams
import Velumo.Features.Settings
import Velumo.Features.Results

// The shell: the sidebar from 1024 logical pixels of width, otherwise the compact header on top and the
// bottom bar with the scan button. The section at `selectedIndex` fills the rest.
Item {
    id: shell

    required property VelumoStore store
    required property int selectedIndex
    signal select(int index)
    signal scan
    signal about
    // From the section screens: a scan screen ("camera", "gallery", "folder"), a result's detail, and the
    // results list's export and send buttons.
    signal scanRequested(string kind)
    signal resultRequested(string resultId)
    signal exportRequested
    signal syncRequested

    readonly property bool desktop: ResponsiveBreakpoints.isDesktop(width)
    readonly property alias currentSection: section.item

    function sectionComponent(index) {
        switch (index) {
        case 0: return homeSection
        case 1: return examsSection
        case 2: return resultsSection
        case 3: return settingsSection
        }
        return null
    }

    DesktopSidebar {
        id: sidebar
        objectName: "sidebar"
        visible: shell.desktop
        x: 12
        y: 4
        width: 248
        height: parent.height - 16
        selectedIndex: shell.selectedIndex
        sections: ShellInfo.sections
        onSelect: index => shell.select(index)
        onScan: shell.scan()
        onAbout: shell.about()
    }

    CompactHeader {
        id: header
        objectName: "compactHeader"
        visible: !shell.desktop
        width: parent.width
    }

    CenteredScanFooterBar {
        id: bottomBar
        objectName: "bottomBar"
        visible: !shell.desktop
        width: parent.width
        height: 74
        y: parent.height - height
        selectedIndex: shell.selectedIndex
        sections: ShellInfo.sections
        onSelect: index => shell.select(index)
        onScan: shell.scan()
    }

    // A section is built afresh whenever another one is selected, so its transient state (filters,
    // scrolling) does not survive leaving it; choosing the shown section again keeps it as it is.
    Loader {
        id: section
        objectName: "section"
        x: shell.desktop ? sidebar.x + sidebar.width + 12 : 0
        y: shell.desktop ? 0 : header.height
        width: shell.width - x
        height: shell.desktop ? shell.height : shell.height - header.height - bottomBar.height
        sourceComponent: shell.sectionComponent(shell.selectedIndex)
    }

    Component {
        id: homeSection
        HomeScreen {
            store: shell.store
            onShowResults: shell.select(2)
            onScanRequested: kind => shell.scanRequested(kind)
            onResultRequested: resultId => shell.resultRequested(resultId)
        }
    }
    Component {
        id: examsSection
        ExamsScreen { store: shell.store }
    }
    Component {
        id: resultsSection
        ResultsScreen {
            store: shell.store
            onOpenDetail: resultId => shell.resultRequested(resultId)
            onExportRequested: shell.exportRequested()
            onSyncRequested: shell.syncRequested()
        }
    }
    Component {
        id: settingsSection
        SettingsScreen { store: shell.store }
    }
}
