import QtQuick
import QtTest
import Velumo.Store
import Velumo.Features.Scan
import Velumo.Testing.Scan

// The folder scan screen on small folders of real sample sheets through the real engine.
TestCase {
    id: testCase
    name: "Batch"
    when: windowShown
    width: 1360
    height: 840
    visible: true

    Component {
        id: storeComponent
        VelumoStore {}
    }
    Component {
        id: screenComponent
        BatchFolderScanScreen {}
    }
    SignalSpy {
        id: openSpy
        signalName: "openDetail"
    }

    function openScreen() {
        const store = createTemporaryObject(storeComponent, testCase)
        const screen = createTemporaryObject(screenComponent, testCase, {
            store: store, engineDir: "bin", width: 1360, height: 840 })
        verify(screen)
        return screen
    }

    function test_a_folder_with_an_unreadable_file() {
        const screen = openScreen()
        const c = screen.controller
        compare(findChild(screen, "emptyText").text, "Henüz klasör seçilmedi")
        compare(findChild(screen, "statusPill").label, "Hazır")

        c.startFolder(ScanTestFiles.makeFolder(["scan_00004.png", "scan_00005.jpg"], true))
        verify(c.scanning)
        compare(findChild(screen, "pickFolderButton").text, "Okunuyor...")
        verify(!findChild(screen, "pickFolderButton").enabled)
        verify(!findChild(screen, "testFolderButton").enabled)
        tryVerify(() => !c.scanning, 120000, "the folder is read")

        compare(findChild(screen, "countLine").text, "3 / 3 Form · 1 Hata")
        compare(findChild(screen, "statusPill").label, "Tamamlandı ✓")
        compare(screen.store.results.length, 2)
        compare(c.filterSegments[0].label, "Tümü (2)")
        verify(/^\d+\.\d\d sn \(\d+\.\d ms\/kağıt\)$/.test(findChild(screen, "timeLine").text))

        const tiles = c.tiles
        compare(tiles.length, 3)
        verify(tiles[2].failed)
        compare(tiles[2].title, "zz_bozuk.jpg")
        verify(tiles[2].subtitle.length > 0)
        for (let i = 0; i < 2; ++i) {
            const answers = tiles[i].subtitle.split("Cevaplar: ")[1]
            verify(answers.length <= 14 || (answers.length === 17 && answers.endsWith("...")), answers)
        }
        // The failure's own tile says why.
        waitForRendering(screen)
        const subtitles = []
        const list = findChild(screen, "tileList")
        for (let i = 0; i < list.count; ++i) {
            list.currentIndex = i
            const t = findChild(list.currentItem, "tileSubtitle")
            if (t) subtitles.push(t.text)
        }
        verify(subtitles.indexOf(tiles[2].subtitle) >= 0, "the failure tile shows its message")

        // Filter and search.
        mouseClick(findChild(findChild(screen, "filterSwitch"), "segment2"))
        compare(c.filter, 2)
        for (const t of c.tiles)
            verify(!t.failed)
        mouseClick(findChild(findChild(screen, "filterSwitch"), "segment0"))
        const search = findChild(screen, "searchField")
        search.forceActiveFocus()
        search.text = ""
        keyClick("B"); keyClick("O"); keyClick("Z"); keyClick("U"); keyClick("K")
        compare(c.searchText, "BOZUK")
        compare(c.tiles.length, 1)
        search.text = ""
        c.searchText = ""
        compare(c.tiles.length, 3)

        // A tile opens its detail.
        openSpy.target = screen
        openSpy.clear()
        list.positionViewAtBeginning()
        waitForRendering(list)
        mouseClick(findChild(list.itemAtIndex(0), "tileTitle"))
        compare(openSpy.count, 1)
        compare(openSpy.signalArguments[0][0], tiles[0].id)
    }

    // A page the engine finds no answer form in is a failure of its own, with the engine's sentence:
    // no row of blank answers, nothing for the store.
    function test_a_page_without_a_form_is_a_failure_tile() {
        const screen = openScreen()
        const c = screen.controller
        const folder = ScanTestFiles.makeFolder(["scan_00005.jpg"], false)
        ScanTestFiles.addBlankPage(folder, "01_bos.png")
        c.startFolder(folder)
        tryVerify(() => !c.scanning, 120000, "the folder is read")

        compare(findChild(screen, "countLine").text, "2 / 2 Form · 1 Hata")
        compare(screen.store.results.length, 1)
        compare(c.filterSegments[0].label, "Tümü (1)")
        const tiles = c.tiles
        compare(tiles.length, 2)
        verify(!tiles[0].failed)
        verify(tiles[1].failed)
        compare(tiles[1].title, "01_bos.png")
        compare(tiles[1].subtitle, "Görselde cevap formu bulunamadı")
    }

    function test_stop_keeps_the_rows_read_so_far() {
        const screen = openScreen()
        const c = screen.controller
        const sheets = []
        for (let i = 0; i < 12; ++i)
            sheets.push("scan_00004.png")
        const stop = findChild(screen, "stopButton")
        let stopped = false
        // Pressed from the first report on, before the rest of the folder can finish.
        c.changed.connect(() => {
            if (!stopped && c.scanning && c.processed >= 1) {
                stopped = true
                verify(stop.visible)
                stop.clicked()
            }
        })
        c.startFolder(ScanTestFiles.makeFolder(sheets, false))
        tryVerify(() => stopped, 120000)
        verify(!c.scanning)
        const kept = c.rowCount
        verify(kept >= 1 && kept < 12, kept)
        compare(screen.store.results.length, kept)
        // The engine processes already started finish on their own; nothing they read is added.
        // A file still being prepared when the stop came runs its engine after that: the scan is over
        // once no engine has been running for a while.
        let quietSince = Date.now()
        tryVerify(() => {
            if (ScanTestFiles.runningChildren() !== 0)
                quietSince = Date.now()
            return Date.now() - quietSince > 1500
        }, 60000, "the started engines end")
        compare(c.rowCount, kept)
        compare(screen.store.results.length, kept)
        verify(!stop.visible)
    }

    function test_an_empty_folder_gives_the_notice() {
        const screen = openScreen()
        screen.controller.startFolder(ScanTestFiles.emptyFolder())
        verify(!screen.controller.scanning)
        compare(findChild(screen, "emptyText").text, "Desteklenen dosya yok")
    }
}
