import QtQuick
import QtTest
import Velumo.App
import Velumo.Testing

TestCase {
    id: testCase
    name: "Shell"
    when: windowShown
    width: 1400
    height: 900
    visible: true

    Component {
        id: hostComponent
        TestWindowHost {}
    }
    Component {
        id: appComponent
        VelumoApp {}
    }

    function createApp(width) {
        const host = createTemporaryObject(hostComponent, testCase)
        const app = createTemporaryObject(appComponent, testCase, { windowControls: host.controls, width: width, height: 800 })
        verify(app, "the root view is created")
        app.themeScope.duration = 0
        waitForRendering(app)
        return app
    }

    function shellOf(app) {
        return findChild(app, "shell")
    }

    function test_layout_switches_at_1024_data() {
        return [
            { tag: "1024 desktop", width: 1024, desktop: true },
            { tag: "1023 compact", width: 1023, desktop: false },
            { tag: "600 tablet", width: 600, desktop: false },
            { tag: "390 phone", width: 390, desktop: false }
        ]
    }
    function test_layout_switches_at_1024(data) {
        const app = createApp(data.width)
        const shell = shellOf(app)
        compare(findChild(shell, "sidebar").visible, data.desktop)
        compare(findChild(shell, "compactHeader").visible, !data.desktop)
        compare(findChild(shell, "bottomBar").visible, !data.desktop)
    }

    function test_resizing_across_1024_keeps_the_section() {
        const app = createApp(1200)
        const shell = shellOf(app)
        mouseClick(findChild(shell, "sidebarItem2"))
        compare(app.selectedIndex, 2)
        app.width = 800
        compare(findChild(shell, "bottomBar").visible, true)
        compare(app.selectedIndex, 2)
        compare(findChild(shell.currentSection, "sectionTitle").text, "Sonuçlar")
    }

    function test_sidebar_entries_select_sections_data() {
        return [
            { tag: "Özet", index: 0 }, { tag: "Sınavlar", index: 1 },
            { tag: "Sonuçlar", index: 2 }, { tag: "Ayarlar", index: 3 }
        ]
    }
    function test_sidebar_entries_select_sections(data) {
        const app = createApp(1360)
        const shell = shellOf(app)
        if (data.index === 0)
            mouseClick(findChild(shell, "sidebarItem1"))
        mouseClick(findChild(shell, "sidebarItem" + data.index))
        compare(app.selectedIndex, data.index)
        compare(findChild(shell.currentSection, "sectionTitle").text, data.tag)
    }

    function test_bottom_bar_tabs_select_sections() {
        const app = createApp(390)
        const shell = shellOf(app)
        const bar = findChild(shell, "bottomBar")
        const expected = ["Özet", "Sınavlar", "Sonuçlar", "Ayarlar"]
        for (const index of [3, 1, 2, 0]) {
            mouseClick(findChild(bar, "navTab" + index))
            compare(app.selectedIndex, index)
            compare(findChild(shell.currentSection, "sectionTitle").text, expected[index])
        }
    }

    function test_tapping_the_selected_section_keeps_its_screen() {
        const app = createApp(1360)
        const shell = shellOf(app)
        mouseClick(findChild(shell, "sidebarItem2"))
        const screen = shell.currentSection
        screen.objectName = "marked" // stands for transient state on that screen
        mouseClick(findChild(shell, "sidebarItem2"))
        compare(shell.currentSection, screen)
        compare(shell.currentSection.objectName, "marked")
        mouseClick(findChild(shell, "sidebarItem0"))
        mouseClick(findChild(shell, "sidebarItem2"))
        verify(shell.currentSection.objectName !== "marked", "coming back builds the screen afresh")
    }

    function test_processor_figure_and_footer() {
        const app = createApp(1360)
        const shell = shellOf(app)
        const value = findChild(findChild(shell, "processorStat"), "statValue")
        verify(/^\d+ çekirdek$/.test(value.text), value.text)
        compare(findChild(shell, "footerLink").text, "Melvoran Varozuvev · v1.0.6")
    }

    function test_scan_buttons_open_the_hub_and_its_pages_data() {
        return [
            { tag: "sidebar", width: 1360, button: "startScanButton" },
            { tag: "bottom bar", width: 390, button: "scanSlot" }
        ]
    }
    function test_scan_buttons_open_the_hub_and_its_pages(data) {
        const app = createApp(data.width)
        mouseClick(findChild(shellOf(app), data.button))
        let gallery = null
        tryVerify(() => (gallery = findChild(app, "hubGallery")) !== null && gallery.visible, 2000, "the hub opens")
        mouseClick(gallery)
        tryCompare(app.navigator, "depth", 2)
        compare(app.navigator.currentItem.objectName, "singleImageScreen")
        verify(findChild(app.navigator.currentItem, "pageTitle").text.startsWith("Tekil Okuma"))
        tryCompare(app.navigator, "busy", false)
        tryVerify(() => findChild(app, "hubGallery") === null, 3000, "the closed sheet is gone")
        mouseClick(findChild(app.navigator.currentItem, "backButton"))
        tryCompare(app.navigator, "depth", 1)
    }

    function test_about_dialog_opens_and_closes() {
        const app = createApp(1360)
        mouseClick(findChild(shellOf(app), "footerLink"))
        // The dialog lives in the window's overlay, not under the shell.
        const windowRoot = testCase.parent
        let ok = null
        tryVerify(() => (ok = findChild(windowRoot, "aboutOk")) !== null && ok.visible, 2000)
        verify(findChild(windowRoot, "aboutBrand").text.indexOf("Velu") >= 0)
        tryVerify(() => ok.height > 0 && ok.opacity === 1, 2000)
        mouseClick(ok)
        tryVerify(() => findChild(windowRoot, "aboutOk") === null, 3000, "the dialog is destroyed after closing")
    }

    function test_dialogs_open_below_the_title_bar() {
        const app = createApp(1360)
        const windowRoot = testCase.parent
        app.openAbout()
        let ok = null
        tryVerify(() => (ok = findChild(windowRoot, "aboutOk")) !== null && ok.opacity === 1, 2000)
        verify(findChild(app, "modalLayer").active, "the page area is dimmed")

        // The title bar still answers while the dialog is open.
        mouseClick(findChild(app, "themeButton"))
        compare(app.store.themeMode, 1)
        mouseClick(findChild(app, "maximizeButton"))
        tryCompare(app.windowControls, "isMaximized", true)
        verify(findChild(windowRoot, "aboutOk") !== null && ok.visible, "the dialog stays open")

        // A press on the dimmed page closes the dialog and does not reach the page.
        mouseClick(findChild(shellOf(app), "sidebarItem2"))
        compare(app.selectedIndex, 0)
        tryVerify(() => findChild(windowRoot, "aboutOk") === null, 3000)
        verify(!findChild(app, "modalLayer").active)
        mouseClick(findChild(shellOf(app), "sidebarItem2"))
        compare(app.selectedIndex, 2, "the page answers again once the dialog is gone")
    }
}
