import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Corners
import Velumo.Features.Detail
import Velumo.ReviewTesting

// The corner editor's keys, gestures and Apply, and a re-read through the real engine.
TestCase {
    id: testCase
    name: "CornerAdjust"
    when: windowShown
    width: 1360
    height: 840
    visible: true

    VelumoThemeScope { dark: false; duration: 0 }

    Component { id: storeComponent; VelumoStore {} }
    Component { id: stackComponent; StackView { width: testCase.width; height: testCase.height } }
    Component { id: detailComponent; SheetDetailScreen {} }
    Component {
        id: editorComponent
        CornerAdjustScreen {
            width: testCase.width
            height: testCase.height
            property var outcomes: []
            onFinished: outcome => outcomes.push(outcome === undefined ? "none" : outcome)
        }
    }

    function openOnSample(corners) {
        const screen = createTemporaryObject(editorComponent, testCase, {
            imagePath: Qt.resolvedUrl("../../../samples/scan_00005.jpg").toString().replace("file://", ""),
            paperCorners: corners
        })
        tryVerify(() => screen.editor.hasImageSize, 5000)
        waitForRendering(screen)
        return screen
    }

    function test_keys_nudge_cycle_and_refuse_a_crossed_quad() {
        const screen = openOnSample(null)
        const editor = screen.editor
        const w = editor.imageSize.width
        const chip = findChild(screen, "cornerChip0")
        compare(chip.text, editor.chipLabel(0, false))
        verify(chip.text.startsWith("Sol Üst  " + Math.round(0.05 * w) + ", "))

        const x0 = editor.corners[0].x
        for (let i = 0; i < 4; ++i)
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
        fuzzyCompare(editor.corners[0].x, x0 + 40 / w, 1e-9)
        for (let i = 0; i < 4; ++i)
            keyClick(Qt.Key_Tab)
        compare(editor.selectedCorner, 0)

        // Drag the top-left handle right of the top-right one: red outline, warning, Apply refused.
        const canvas = screen.canvas
        const p0 = canvas.points[0]
        const p1 = canvas.points[1]
        const painter = canvas.painter
        mousePress(canvas, p0.x, p0.y)
        mouseMove(canvas, p0.x + 10, p0.y + 2)
        verify(canvas.loupe.visible, "the loupe shows while dragging")
        mouseMove(canvas, p1.x + 30, p1.y + 12)
        mouseRelease(canvas, p1.x + 30, p1.y + 12)
        verify(!editor.convex)
        compare(painter.lineColor, "#ff5252")
        verify(findChild(screen, "crossedWarning").visible)
        keyClick(Qt.Key_Return)
        compare(screen.outcomes, [])
        compare(screen.snackBar.text, "Köşeler kesişiyor. Lütfen dörtgeni düzeltin.")

        // Automatic detection answers without corners even now; "Geri Al" restores the defaults.
        screen.autoDetect()
        compare(screen.outcomes.length, 1)
        compare(screen.outcomes[0].corners, null)
        editor.undo()
        verify(editor.convex)
        mouseClick(findChild(screen, "applyButton"))
        compare(screen.outcomes[1].corners.length, 8)
        fuzzyCompare(screen.outcomes[1].corners[0], 0.05, 1e-12)
        screen.close()
        compare(screen.outcomes[2], "none")
    }

    function test_a_press_away_from_corners_moves_nothing_and_undecodable_images_wait() {
        const screen = openOnSample([0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9])
        const before = JSON.stringify(screen.editor.corners)
        const canvas = screen.canvas
        mouseDrag(canvas, canvas.width / 2, canvas.height / 2, 120, 80)
        compare(JSON.stringify(screen.editor.corners), before)
        const p2 = canvas.points[2]
        mouseClick(canvas, p2.x + 20, p2.y + 20)
        compare(screen.editor.selectedCorner, 2, "a tap near a corner selects it")
        compare(JSON.stringify(screen.editor.corners), before)

        const broken = createTemporaryObject(editorComponent, testCase, { imagePath: "/no/such/sheet.jpg" })
        wait(200)
        verify(!broken.editor.hasImageSize)
        verify(!findChild(broken, "applyButton").enabled)
        broken.editor.fullPage()
        compare(broken.editor.corners[2].x, 1)
    }

    function test_reread_with_dragged_corners_through_the_engine() {
        const store = createTemporaryObject(storeComponent, testCase)
        compare(ReviewTesting.readSamples(store, ["photo_00000.jpg"]), 1)
        const id = store.results[0] ? ReviewTesting.findResult(store, 0, -1) : ""
        const before = ReviewTesting.result(store, id)
        verify(before.engineNote.indexOf("OpenCV") >= 0)
        const stack = createTemporaryObject(stackComponent, testCase)
        const detail = stack.push(detailComponent, { store: store, resultId: id })
        waitForRendering(detail)
        const editorPage = detail.openCornerEditor()
        tryVerify(() => editorPage.editor.hasImageSize, 5000)
        tryCompare(stack, "busy", false)
        waitForRendering(editorPage)
        verify(stack.currentItem === editorPage)
        // Pull the bottom-right corner far in: a different page reads differently.
        const canvas = editorPage.canvas
        const p2 = canvas.points[2]
        const p0 = canvas.points[0]
        mouseDrag(canvas, p2.x, p2.y, (p0.x - p2.x) * 0.5, (p0.y - p2.y) * 0.5)
        const dragged = editorPage.editor.corners[2]
        mouseClick(findChild(editorPage, "applyButton"))
        tryCompare(stack, "busy", false)
        verify(stack.currentItem === detail)
        verify(detail.presenter.rescanning || ReviewTesting.result(store, id).cornersSource === "manual")
        tryCompare(detail.snackBar, "text", "Manuel köşelerle yeniden okundu ✓", 30000)
        const after = ReviewTesting.result(store, id)
        compare(after.id, id)
        fuzzyCompare(after.paperCorners[4], dragged.x, 0.02)
        verify(JSON.stringify(after.choices) !== JSON.stringify(before.choices), "the re-read changed the reading")
        compare(detail.imageLayer, 1, "the overlay layer is selected")
        compare(findChild(detail, "inspector").state_.layer, 1)
    }

    function test_editor_outcomes_and_a_failed_reread() {
        const store = createTemporaryObject(storeComponent, testCase)
        compare(ReviewTesting.readSamples(store, ["scan_00005.jpg"]), 1)
        const id = ReviewTesting.findResult(store, 0, -1)
        const stack = createTemporaryObject(stackComponent, testCase)
        const detail = stack.push(detailComponent, { store: store, resultId: id })
        waitForRendering(detail)
        const before = ReviewTesting.result(store, id)

        // Closed without a choice: nothing is read again, nothing is said.
        detail.cornerEditorFinished(undefined)
        verify(!detail.presenter.rescanning)
        compare(detail.snackBar.text, "")

        // Automatic detection: read again without corners.
        detail.cornerEditorFinished({ corners: null })
        verify(detail.presenter.rescanning)
        verify(findChild(detail, "rescanSpinner").visible, "the spinner stands in for the corner button")
        tryCompare(detail.snackBar, "text", "Otomatik algılama ile yeniden okundu ✓", 30000)
        compare(detail.imageLayer, 1)

        // A page without an answer form: the engine's own sentence, not the general failure.
        detail.imageLayer = 2
        verify(ReviewTesting.writeBlankPage(before.imagePath))
        detail.cornerEditorFinished({ corners: [0.05, 0.05, 0.95, 0.05, 0.95, 0.95, 0.05, 0.95] })
        tryVerify(() => detail.snackBar.text.startsWith("Görselde") && detail.snackBar.text.indexOf("cevap formu bulunamadı") > 0,
                  30000, "the engine's message: " + detail.snackBar.text)
        compare(detail.imageLayer, 2)

        // A source image that is gone: the re-read fails, the layer stays as the user left it.
        verify(ReviewTesting.removeFile(before.imagePath))
        detail.cornerEditorFinished({ corners: [0.05, 0.05, 0.95, 0.05, 0.95, 0.95, 0.05, 0.95] })
        tryCompare(detail.snackBar, "text", "Yeniden okuma başarısız oldu", 30000)
        compare(detail.imageLayer, 2)
        compare(ReviewTesting.result(store, id).id, id, "the result stays")
        verify(!findChild(detail, "inspector").corner.enabled, "no source file: no corner editing")
    }
}
