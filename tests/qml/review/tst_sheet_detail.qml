import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Detail
import Velumo.ReviewTesting

// The sheet detail screen on sheets the engine read: the mark view, identity edits and the JSON view.
TestCase {
    id: testCase
    name: "SheetDetail"
    when: windowShown
    width: 1360
    height: 840
    visible: true

    VelumoThemeScope { dark: false; duration: 0 }

    Component { id: storeComponent; VelumoStore {} }
    Component {
        id: stackComponent
        StackView { width: testCase.width; height: testCase.height }
    }
    Component { id: screenComponent; SheetDetailScreen {} }

    function openOn(samples, pick) {
        const store = createTemporaryObject(storeComponent, testCase)
        compare(ReviewTesting.readSamples(store, samples), samples.length)
        const stack = createTemporaryObject(stackComponent, testCase)
        const id = pick(store)
        const screen = stack.push(screenComponent, { store: store, resultId: id })
        waitForRendering(screen)
        return screen
    }
    function markView(screen) { return findChild(screen, "markView") }

    function test_unknown_id_shows_not_found() {
        const screen = openOn(["scan_00005.jpg"], store => "nope")
        compare(findChild(screen, "titleText").text, "Kağıt Detayı")
        verify(findChild(screen, "notFound").visible)
        compare(findChild(screen, "notFound").text, "Kayıt bulunamadı")
    }

    function test_sections_are_clamped_and_filters_follow_the_store() {
        const screen = openOn(["photo_00000.jpg"], store => ReviewTesting.findResult(store, 1, 2))
        const store = screen.store
        const id = screen.resultId
        verify(id !== "")
        const view = markView(screen)
        verify(findChild(view, "sectionTabs").visible)

        screen.sectionIndex = 9
        compare(view.model.currentIndex, 1, "past the last section shows the last one")
        compare(view.model.sectionIndex !== null, true)
        screen.sectionIndex = -4
        compare(view.model.currentIndex, 0)

        // The first section's suspect rows, then resolving one through its bubble.
        const firstSectionLength = view.model.segments[0].label.match(/\d+/)[0] * 1
        screen.markFilter = 4
        const suspects = view.model.rows.concat([])
        screen.markFilter = 3
        const doubles = view.model.rows.concat([])
        verify(suspects.length + doubles.length > 0, "the sheet has open strips in its first section")
        const target = (doubles.length > 0 ? doubles : suspects)[0]
        const filterBefore = screen.markFilter = doubles.length > 0 ? 3 : 4
        const row = findChild(view, "row" + target.question)
        verify(row.suspect)
        mouseClick(findChild(row, "bubbleA"))
        const after = ReviewTesting.result(store, id)
        compare(after.choices[target.question], 0)
        verify(after.openStrips.indexOf(target.question) < 0, "the question's strips are resolved")
        verify(view.model.rows.every(r => r.question !== target.question), "it left the suspect filter")

        // "Boş" on the second section reports that section and clears its question.
        screen.markFilter = 0
        screen.sectionIndex = 1
        const second = findChild(view, "row0")
        compare(second.row.label, "S1")
        mouseClick(findChild(second, "blankChip"))
        compare(ReviewTesting.result(store, id).choices[firstSectionLength], null)

        // The JSON tab and back keep filter and section.
        screen.markFilter = 2
        screen.tab = 1
        screen.tab = 0
        compare(screen.markFilter, 2)
        compare(view.model.currentIndex, 1)
        verify(view.model.rows.every(r => r.choice === null))
    }

    function test_keyboard_marks_and_moves_to_the_next_suspect() {
        const screen = openOn(["photo_00000.jpg"], store => ReviewTesting.findResult(store, 2, 2))
        const view = markView(screen)
        screen.markFilter = 0
        view.forceActiveFocus()
        const rows = view.model.rows
        const suspectRows = rows.filter(r => r.suspect)
        verify(suspectRows.length >= 1)
        view.currentQuestion = suspectRows[0].question
        keyClick(Qt.Key_D)
        compare(ReviewTesting.result(screen.store, screen.resultId).choices[suspectRows[0].question], 3)
        if (suspectRows.length > 1)
            compare(view.currentQuestion, suspectRows[1].question, "the next suspect follows")
        keyClick(Qt.Key_Space)
        const blanked = suspectRows.length > 1 ? suspectRows[1].question : suspectRows[0].question + 1
        compare(ReviewTesting.result(screen.store, screen.resultId).choices[blanked], null)
    }

    function test_identity_edits() {
        const screen = openOn(["photo_00005.jpg"], store => store.results[0] ? ReviewTesting.findResult(store, 0, -1) : "")
        const store = screen.store
        const id = screen.resultId
        const before = ReviewTesting.result(store, id)
        verify(before.tcKimlikNo !== null, "the engine read a T.C. number")
        const dialog = screen.openIdentityEditor()
        tryCompare(dialog, "opened", true)
        compare(dialog.numberField.text, before.studentNumber)
        dialog.bookletField.text = " b "
        dialog.tcField.text = "   "
        dialog.numberField.text = "  "
        mouseClick(findChild(dialog.contentItem, "saveButton"))
        const after = ReviewTesting.result(store, id)
        compare(after.booklet, "B")
        compare(after.tcKimlikNo, before.tcKimlikNo, "clearing the number keeps the stored one")
        compare(after.studentNumber, "")
        const chips = findChild(screen, "identityStrip").chips
        compare(chips[0].value, "-")
        compare(chips[3].value, before.tcKimlikNo)

        const cancelled = screen.openIdentityEditor()
        tryCompare(cancelled, "opened", true)
        cancelled.nameField.text = "Başka"
        mouseClick(findChild(cancelled.contentItem, "cancelButton"))
        compare(ReviewTesting.result(store, id).studentName, before.studentName)
    }

    function test_json_view_copies_and_saves_the_marks_json() {
        const screen = openOn(["scan_00005.jpg"], store => ReviewTesting.findResult(store, 0, -1))
        screen.tab = 1
        const json = findChild(screen, "jsonView")
        compare(json.text, ReviewTesting.markJson(screen.store, screen.resultId))
        compare(JSON.parse(json.text).studentName, screen.presenter.studentName)

        mouseClick(findChild(json, "copyJson"))
        compare(screen.snackBar.text, "JSON kopyalandı ✓")

        const path = ReviewTesting.tempPath("omr_saved.json")
        ReviewTesting.answerSaves(screen.editor, path)
        mouseClick(findChild(json, "saveJson"))
        tryCompare(screen.snackBar, "text", "Kaydedildi: " + path)
        compare(ReviewTesting.readFile(path), json.text)

        ReviewTesting.answerSaves(screen.editor, ReviewTesting.tempPath("no/such/folder/x.json"))
        mouseClick(findChild(json, "saveJson"))
        // The reason, in Turkish, naming the file: here the folder is missing.
        tryVerify(() => screen.snackBar.text.startsWith("Dosya yazılamadı: ") && screen.snackBar.text.indexOf("x.json") >= 0)
    }

    function test_layers_and_engine_pill() {
        const screen = openOn(["scan_00005.jpg"], store => ReviewTesting.findResult(store, 0, -1))
        const inspector = findChild(screen, "inspector")
        compare(inspector.state_.layer, 0, "a sheet with a flat image opens on it")
        verify(inspector.state_.showImage)
        verify(inspector.corner.enabled)
        compare(findChild(screen, "enginePill").label, ReviewTesting.result(screen.store, screen.resultId).engineNote)
        screen.width = 700
        compare(findChild(screen, "enginePill").label, "OpenCV")
        mouseClick(findChild(screen, "imageCardHeader"))
        compare(screen.imagePanelOpen, false)
    }

    function test_marking_a_question_far_down_keeps_the_list_where_it_is() {
        const screen = openOn(["photo_00000.jpg"], store => ReviewTesting.findResult(store, 0, 2))
        const list = markView(screen).list
        list.positionViewAtEnd()
        waitForRendering(list)
        const scrolled = list.contentY
        verify(scrolled > 0, "the section is longer than the pane")
        const lastRow = markView(screen).rows[markView(screen).rows.length - 1]
        const row = findChild(list, "row" + lastRow.question)
        const chosen = lastRow.choice === 0 ? "bubbleB" : "bubbleA"
        mouseClick(findChild(row, chosen))
        compare(ReviewTesting.result(screen.store, screen.resultId).choices[lastRow.question], chosen === "bubbleA" ? 0 : 1)
        compare(list.contentY, scrolled)
    }
}
