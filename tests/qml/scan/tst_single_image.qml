import QtQuick
import QtTest
import Velumo.Store
import Velumo.Features.Scan
import Velumo.Testing.Scan

// The single-image screen on a real sample sheet through the real engine (beside the programs in
// bin/), with the image picker answered by preset dialogs.
TestCase {
    id: testCase
    name: "SingleImage"
    when: windowShown
    width: 1360
    height: 840
    visible: true

    Component {
        id: storeComponent
        VelumoStore {}
    }
    Component {
        id: dialogsComponent
        PresetDialogs {}
    }
    Component {
        id: screenComponent
        SingleImageScanScreen {}
    }
    SignalSpy {
        id: detailSpy
        signalName: "openDetail"
    }

    function openScreen(width, imagePath) {
        const store = createTemporaryObject(storeComponent, testCase)
        const dialogs = createTemporaryObject(dialogsComponent, testCase, { imagePath: imagePath })
        const screen = createTemporaryObject(screenComponent, testCase, {
            store: store, presetDialogs: dialogs, engineDir: "bin", pickOnOpen: true, width: width, height: 840 })
        verify(screen)
        return screen
    }

    function detected(screen) {
        tryVerify(() => screen.controller.hasDetection && !screen.controller.busy, 60000, "the paper is detected")
        waitForRendering(screen)
    }

    function test_pick_flatten_read_and_open_the_detail() {
        const screen = openScreen(1360, ScanTestFiles.samplePath("scan_00005.jpg"))
        detected(screen)
        compare(screen.controller.cornersSource, "auto")
        verify(findChild(screen, "cornerEditor").visible)
        compare(findChild(screen, "sourcePill").label, "Kağıt Otomatik Bulundu")

        mouseClick(findChild(screen, "flattenButton"))
        tryVerify(() => !screen.controller.busy && screen.controller.view === 1, 60000)
        verify(screen.controller.flatImagePath !== "")
        // The flat sheet is shown, not only named.
        const flatImage = findChild(findChild(screen, "flatView"), "zoomImage")
        tryCompare(flatImage, "status", Image.Ready, 10000)

        const read = findChild(screen, "readButton")
        mouseClick(read)
        // While reading, every step control is off; the view switch still answers.
        verify(screen.controller.busy)
        verify(!read.enabled)
        verify(!findChild(screen, "flattenButton").enabled)
        verify(!findChild(screen, "autoButton").enabled)
        verify(!findChild(screen, "fullFrameButton").enabled)
        verify(!findChild(screen, "cornerEditor").editable)
        mouseClick(findChild(findChild(screen, "viewSwitch"), "segment0"))
        compare(screen.controller.view, 0)

        tryVerify(() => screen.controller.hasResult && !screen.controller.busy, 60000, "the sheet is read")
        compare(screen.controller.view, 2)
        tryCompare(findChild(findChild(screen, "overlayView"), "zoomImage"), "status", Image.Ready, 10000)
        compare(screen.store.results.length, 1)
        const card = findChild(screen, "resultCard")
        verify(card.visible)
        verify(parseInt(findChild(card, "figuremarked").text) > 20, findChild(card, "figuremarked").text)
        const snack = findChild(screen, "snack")
        tryVerify(() => snack.opened)
        verify(snack.text.startsWith("Okundu: 1 grid · "), snack.text)

        detailSpy.target = screen
        detailSpy.clear()
        // The panel lays the new card out over a few frames (its figures and images arrive); on a slow
        // machine a press aimed before that lands beside the button.
        const openButton = findChild(card, "openDetailButton")
        tryVerify(() => openButton.visible && openButton.enabled && openButton.width > 0)
        waitForRendering(screen)
        mouseClick(openButton)
        tryCompare(detailSpy, "count", 1)
        compare(detailSpy.signalArguments[0][0], screen.controller.liveResultId)
        compare(detailSpy.signalArguments[0][0], screen.store.results[0].id)
    }

    function test_a_cancelled_first_pick_leaves_the_empty_state() {
        const screen = openScreen(1360, "")
        tryVerify(() => screen.presetDialogs.imagePicks === 1, 5000, "the picker opens at once")
        tryVerify(() => !screen.controller.busy)
        verify(findChild(screen, "emptyState").visible)
        verify(findChild(screen, "pickButton").enabled)
    }

    function test_dragging_a_corner_shows_the_loupe_clear_of_the_point() {
        const screen = openScreen(1360, ScanTestFiles.samplePath("scan_00005.jpg"))
        detected(screen)
        const editor = findChild(screen, "cornerEditor")
        const box = findChild(editor, "cornerBox")
        const loupe = findChild(editor, "loupe")

        // The top-left corner lies in the top 152 units of the box: the loupe goes under it. Dragged
        // past the box's edge, the corner stops at 0.
        const h0 = findChild(editor, "handle0")
        mousePress(h0, 24, 24)
        mouseMove(h0, 10, 10)
        mouseMove(h0, -400, -400)
        verify(loupe.visible)
        const p0 = screen.controller.corners[0]
        compare(p0.x, 0)
        compare(p0.y, 0)
        verify(loupe.y >= 36 - 0.5, "loupe under the point: " + loupe.y)
        mouseRelease(h0, -400, -400)
        verify(!loupe.visible)
        verify(findChild(screen, "editedPill").visible)

        // At the far right, the loupe stays inside the box.
        const h1 = findChild(editor, "handle1")
        mousePress(h1, 24, 24)
        mouseMove(h1, 30, 200)
        mouseMove(h1, 2000, 200)
        compare(screen.controller.corners[1].x, 1)
        verify(loupe.x + loupe.width <= box.width + 0.5, loupe.x + " + 116 > " + box.width)
        verify(loupe.y + 116 + 36 <= screen.controller.corners[1].y * box.height + 0.5, "above the point")
        mouseRelease(h1, 2000, 200)

        mouseClick(findChild(screen, "autoButton"))
        verify(!findChild(screen, "editedPill").visible)
    }

    function test_the_compact_layout_has_the_dock() {
        const screen = openScreen(390, ScanTestFiles.samplePath("scan_00005.jpg"))
        detected(screen)
        const dock = findChild(screen, "dock")
        verify(dock.visible)
        compare(findChild(dock, "dockPill").label, "Kağıt Algılandı")
        compare(findChild(screen, "pageTitle").text, "Tekil Okuma")
        mouseClick(findChild(dock, "dockHeader"))
        verify(dock.expanded)
        tryCompare(findChild(dock, "dockOptions"), "opacity", 1)
        waitForRendering(dock)
        const fullFrame = findChild(dock, "dockFullFrameButton")
        verify(fullFrame.enabled)
        mouseClick(fullFrame)
        compare(screen.controller.corners[0].x, 0.02)
    }
}
