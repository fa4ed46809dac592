import QtQuick
import QtTest
import Velumo.App
import Velumo.DesignSystem
import Velumo.Store
import Velumo.EngineStatus
import Velumo.Features.Home
import Velumo.Testing
import Velumo.Testing.Sections

TestCase {
    id: testCase
    name: "HomeScreen"
    when: windowShown
    width: 1400
    height: 900
    visible: true

    Component {
        id: storeComponent
        VelumoStore {}
    }
    Component {
        id: homeComponent
        HomeScreen {}
    }
    Component {
        id: hostComponent
        TestWindowHost {}
    }
    Component {
        id: appComponent
        VelumoApp {}
    }
    Component {
        id: engineComponent
        EngineStatus {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    readonly property velumoTokens tokens: VelumoTokensX.velumo

    // A home screen on a real store; the store gets `count` results first (the last `suspects` of
    // them suspect, every `syncedEvery`-th synced).
    function createHome(count, suspects, names, syncedEvery, width) {
        const store = createTemporaryObject(storeComponent, testCase)
        SectionsFixture.addResults(store, count, suspects, names || [], syncedEvery || 0)
        const home = createTemporaryObject(homeComponent, testCase,
                                           { store: store, width: width || 1100, height: 860 })
        verify(home)
        waitForRendering(home)
        return home
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    function kpi(home, index, name) {
        return findChild(findChild(home, "kpiCard" + index), name)
    }

    function test_dashboard_figures_data() {
        return [
            { tag: "no results", count: 0, suspects: 0, synced: 0,
              values: ["0", "0 ms", "0", "0"],
              subs: ["Tarama bekleniyor", "Arka plan işçi havuzu", "İşaret bekleniyor", "Temiz"],
              suspectColour: "success", centre: "%100", ratio: 1,
              line: "Doğrudan okuma için hazır" },
            // r0 .. r7: 135 ms on average, i % 10 marks each (28 in all), r0, r3 and r6 synced.
            { tag: "8 results, 2 suspect", count: 8, suspects: 2, synced: 3,
              values: ["8", "135 ms", "28", "2"],
              subs: ["3 aktarıldı", "Arka plan işçi havuzu", "Doğrudan okuma", "Kontrol bekliyor"],
              suspectColour: "warning", centre: "%75", ratio: 0.75,
              line: "6 / 8 kâğıt temiz okundu" },
            // 37 of 40 clean is exactly 92.5 %: halves go away from zero.
            { tag: "40 results, 3 suspect", count: 40, suspects: 3, synced: 0,
              values: ["40", "295 ms", "180", "3"],
              subs: ["0 aktarıldı", "Arka plan işçi havuzu", "Doğrudan okuma", "Kontrol bekliyor"],
              suspectColour: "warning", centre: "%93", ratio: 0.925,
              line: "37 / 40 kâğıt temiz okundu" }
        ]
    }
    function test_dashboard_figures(data) {
        const home = createHome(data.count, data.suspects, [], data.synced)
        const labels = ["Bugün Okunan", "Ortalama Hız", "Toplam İşaret", "Şüpheli İşaret"]
        for (let i = 0; i < 4; ++i) {
            compare(kpi(home, i, "kpiLabel").text, labels[i])
            compare(kpi(home, i, "kpiValue").text, data.values[i], labels[i])
            compare(kpi(home, i, "kpiSubLabel").text, data.subs[i], labels[i])
        }
        compare(kpi(home, 3, "kpiSubLabel").color, tokens[data.suspectColour])
        compare(kpi(home, 0, "kpiSubLabel").color, tokens.accent)
        compare(findChild(home, "readinessCentre").text, data.centre)
        fuzzyCompare(findChild(home, "readinessRing").value, data.ratio, 1e-9)
        compare(findChild(home, "readinessLine").text, data.line)
    }

    function test_recent_rows_are_the_six_newest() {
        const home = createHome(8, 2, [], 3)
        // Newest first: r7 and r6 are suspect (r6 is also synced), r3 synced, the rest read.
        const expected = [
            { name: "Öğrenci 7", pill: "Şüpheli", tone: PillTone.warn, marked: 7 },
            { name: "Öğrenci 6", pill: "Şüpheli", tone: PillTone.warn, marked: 6 },
            { name: "Öğrenci 5", pill: "Okundu", tone: PillTone.ok, marked: 5 },
            { name: "Öğrenci 4", pill: "Okundu", tone: PillTone.ok, marked: 4 },
            { name: "Öğrenci 3", pill: "Aktarıldı", tone: PillTone.ok, marked: 3 },
            { name: "Öğrenci 2", pill: "Okundu", tone: PillTone.ok, marked: 2 }
        ]
        for (let i = 0; i < expected.length; ++i) {
            const row = findChild(home, "recentRow" + i)
            verify(row, "row " + i)
            compare(findChild(row, "rowName").text, expected[i].name)
            compare(findChild(row, "rowPill").label, expected[i].pill)
            compare(findChild(row, "rowPill").tone, expected[i].tone)
            compare(findChild(row, "rowSubtitle").text,
                    "Kitapçık A · " + expected[i].marked + " işaretli · " + (10 - expected[i].marked) + " boş")
        }
        compare(findChild(home, "recentRow6"), null)
        compare(findChild(home, "emptyRecentState"), null)
        verify(findChild(home, "showAll").visible)
    }

    function test_avatar_letters() {
        // Newest first on screen: the last name is row 0.
        const names = ["  ilker ", "", "   ", "ışık", "çağla", "zeynep"]
        const home = createHome(names.length, 0, names)
        const expected = ["Z", "Ç", "I", "?", "?", "I"]
        for (let i = 0; i < expected.length; ++i)
            compare(findChild(findChild(home, "recentRow" + i), "avatar").text, expected[i], "row " + i)
    }

    function test_empty_state_offers_a_folder_scan() {
        const home = createHome(0, 0)
        verify(findChild(home, "emptyRecentState"))
        verify(!findChild(home, "showAll").visible)
        const scans = spy(home, "scanRequested")
        mouseClick(findChild(home, "emptyFolderScan"))
        compare(scans.count, 1)
        compare(scans.signalArguments[0][0], "folder")
    }

    function test_quick_scan_buttons_data() {
        return [{ tag: "camera" }, { tag: "gallery" }, { tag: "folder" }]
    }
    function test_quick_scan_buttons(data) {
        const home = createHome(0, 0)
        const scans = spy(home, "scanRequested")
        mouseClick(findChild(home, "quickScan_" + data.tag))
        compare(scans.count, 1)
        compare(scans.signalArguments[0][0], data.tag)
    }

    function test_kpi_grid_columns_data() {
        return [
            { tag: "899 wide", grid: 899, columns: 2 },
            { tag: "900 wide", grid: 900, columns: 4 },
            { tag: "phone", grid: 358, columns: 2 }
        ]
    }
    function test_kpi_grid_columns(data) {
        // The grid gets the screen's width less the page padding on both sides.
        const pad = data.grid + 56 < 600 ? 16 : 28
        const home = createHome(0, 0, [], 0, data.grid + 2 * pad)
        const grid = findChild(home, "kpiGrid")
        compare(grid.width, data.grid)
        const cardWidth = (data.grid - (data.columns - 1) * 14) / data.columns
        const cards = [0, 1, 2, 3].map(i => findChild(home, "kpiCard" + i))
        for (let i = 0; i < 4; ++i) {
            fuzzyCompare(cards[i].width, cardWidth, 1e-6)
            fuzzyCompare(cards[i].x, (i % data.columns) * (cardWidth + 14), 1e-6)
        }
        compare(cards[data.columns - 1].y, cards[0].y)
        if (data.columns === 2)
            compare(cards[2].y, cards[0].y + cards[0].height + 14)
    }

    function test_rows_and_show_all_report_taps() {
        const home = createHome(3, 0)
        const rows = spy(home, "resultRequested")
        mouseClick(findChild(home, "recentRow1"))
        compare(rows.count, 1)
        compare(rows.signalArguments[0][0], "r1")
        const all = spy(home, "showResults")
        mouseClick(findChild(home, "showAll"))
        compare(all.count, 1)
    }

    function test_header_pill_says_which_reader_reads() {
        const home = createHome(0, 0)
        const engine = createTemporaryObject(engineComponent, testCase)
        const pill = findChild(home, "enginePill")
        compare(pill.label, engine.found ? "Motor hazır" : "Cihaz içi okuma")
        compare(pill.tone, engine.found ? PillTone.ok : PillTone.info)
    }

    function test_shell_takes_the_home_screens_requests() {
        const host = createTemporaryObject(hostComponent, testCase)
        const app = createTemporaryObject(appComponent, testCase, { windowControls: host.controls, width: 1360, height: 840 })
        app.themeScope.duration = 0
        SectionsFixture.addResults(app.store, 2, 0)
        waitForRendering(app)
        const shell = findChild(app, "shell")
        // The shell passes a row's and a scan button's requests on to the root, which opens the page.
        const details = spy(shell, "resultRequested")
        const scans = spy(shell, "scanRequested")
        mouseClick(findChild(shell.currentSection, "recentRow0"))
        compare(details.count, 1)
        compare(details.signalArguments[0][0], "r1")
        while (app.navigator.depth > 1)
            app.navigator.pop(null)
        tryCompare(app.navigator, "busy", false)
        app.select(0)
        tryVerify(() => findChild(shell.currentSection, "quickScan_gallery"))
        mouseClick(findChild(shell.currentSection, "quickScan_gallery"))
        compare(scans.count, 1)
        compare(scans.signalArguments[0][0], "gallery")
        // Whatever the scan request opened is closed again before the last check.
        keyClick(Qt.Key_Escape)
        while (app.navigator.depth > 1)
            app.navigator.pop(null)
        // The page leaves with a transition; a press before it has gone lands on the page, not the shell.
        tryCompare(app.navigator, "busy", false)
        app.select(0)
        tryVerify(() => findChild(shell.currentSection, "showAll"))
        mouseClick(findChild(shell.currentSection, "showAll"))
        compare(app.selectedIndex, 2)
    }
}
