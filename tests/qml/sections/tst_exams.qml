import QtQuick
import QtTest
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Exams
import Velumo.Testing.Sections

TestCase {
    id: testCase
    name: "ExamsScreen"
    when: windowShown
    width: 1200
    height: 900
    visible: true

    Component {
        id: storeComponent
        VelumoStore {}
    }
    Component {
        id: examsComponent
        ExamsScreen {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    readonly property velumoTokens tokens: VelumoTokensX.velumo

    function createExams() {
        const store = createTemporaryObject(storeComponent, testCase)
        const exams = createTemporaryObject(examsComponent, testCase, { store: store, width: 1000, height: 860 })
        verify(exams)
        waitForRendering(exams)
        return exams
    }

    function storeSpy(exams) {
        return createTemporaryObject(spyComponent, testCase, { target: exams.store, signalName: "changed" })
    }

    function card(exams, index) {
        return findChild(exams, "examCard" + index)
    }

    function chips(item) {
        const out = []
        for (let i = 0; ; ++i) {
            const chip = findChildAt(item, "cardChip", i)
            if (!chip)
                return out
            out.push(chip.modelData)
        }
    }
    // The index-th descendant of `item` with objectName `name`, depth first, or null.
    function findChildAt(item, name, index) {
        const found = []
        const walk = function (node) {
            for (let i = 0; i < node.children.length; ++i) {
                const child = node.children[i]
                if (child.objectName === name)
                    found.push(child)
                walk(child)
            }
        }
        walk(item)
        return index < found.length ? found[index] : null
    }

    function titles(exams) {
        const out = []
        for (let i = 0; card(exams, i); ++i)
            out.push(findChild(card(exams, i), "examTitle").text)
        return out
    }

    function openDialog(exams) {
        mouseClick(findChild(exams, "newKeyButton"))
        const dialog = exams.openDialog
        verify(dialog, "the button opens the dialog")
        // Asking again while it is open does not stack another one.
        compare(exams.openCreateTemplateDialog(), dialog)
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function test_cards_mark_the_active_template() {
        const exams = createExams()
        compare(titles(exams), ["TYT / AYT Genel (SR-1800)", "11. Sınıf Fizik KTT-04", "LGS Sayısal (OMR-97)"])
        const expected = [
            { pill: "Sekonic .FMT", active: false, chips: ["A4 Pembe", "40 Soru · 5 Şık"] },
            { pill: "4-Köşe Fiducial", active: true, chips: ["A5 Fotokopi", "30 Soru · 5 Şık", "Seçili ✓"] },
            { pill: "Matbu KTT", active: false, chips: ["A5 Turuncu", "20 Soru · 4 Şık"] }
        ]
        for (let i = 0; i < expected.length; ++i) {
            const c = card(exams, i)
            compare(findChild(c, "familyPill").label, expected[i].pill)
            compare(findChild(c, "familyPill").tone, expected[i].active ? PillTone.ok : PillTone.info)
            compare(c.border.width, expected[i].active ? 1.8 : 1.0)
            compare(c.border.color, expected[i].active ? tokens.accent : tokens.border)
            compare(chips(c), expected[i].chips)
        }
    }

    function test_filter_segments_data() {
        return [
            { tag: "Tümü", segment: 0, titles: ["TYT / AYT Genel (SR-1800)", "11. Sınıf Fizik KTT-04", "LGS Sayısal (OMR-97)"] },
            { tag: "Sekonic", segment: 1, titles: ["TYT / AYT Genel (SR-1800)"] },
            { tag: "KTT", segment: 2, titles: ["11. Sınıf Fizik KTT-04", "LGS Sayısal (OMR-97)"] }
        ]
    }
    function test_filter_segments(data) {
        const exams = createExams()
        const filter = findChild(exams, "examFilter")
        if (data.segment === 0)
            mouseClick(findChild(filter, "segment2"))
        mouseClick(findChild(filter, "segment" + data.segment))
        compare(titles(exams), data.titles)
    }

    function test_tapping_a_card_selects_it_once() {
        const exams = createExams()
        const changes = storeSpy(exams)
        mouseClick(card(exams, 1)) // already active
        compare(changes.count, 0)
        mouseClick(card(exams, 2))
        compare(changes.count, 1)
        compare(exams.store.activeTemplateId, "lgs-omr97")
        compare(chips(card(exams, 2)), ["A5 Turuncu", "20 Soru · 4 Şık", "Seçili ✓"])
        compare(chips(card(exams, 1)).length, 2)
    }

    function test_created_template_is_first_active_and_filtered_data() {
        return [
            { tag: "KTT fiducial, 3 choices", title: "  Deneme 7  ", key: "ab-c x de", family: 2, choice: 0,
              expectTitle: "Deneme 7", size: "5 Soru · 3 Şık", paper: "A5 Fotokopi", pill: "4-Köşe Fiducial",
              inKtt: true },
            { tag: "Sekonic, empty title and key", title: "", key: " xyz ", family: 0, choice: 2,
              expectTitle: "Özel Sınav", size: "20 Soru · 5 Şık", paper: "A4 Pembe", pill: "Sekonic .FMT",
              inKtt: false },
            { tag: "KTT timing, 4 choices", title: "Matbu", key: "EEDD", family: 1, choice: 1,
              expectTitle: "Matbu", size: "4 Soru · 4 Şık", paper: "A5 Fotokopi", pill: "Matbu KTT",
              inKtt: true }
        ]
    }
    function test_created_template_is_first_active_and_filtered(data) {
        const exams = createExams()
        const dialog = openDialog(exams)
        findChild(dialog, "titleField").text = data.title
        findChild(dialog, "keyField").text = data.key
        // As the user's choice in each drop-down: the family values are FormFamily's.
        const familyBox = findChild(dialog, "familyField")
        familyBox.activated(familyBox.options.findIndex(o => o.value === data.family))
        findChild(dialog, "choiceField").activated(data.choice)
        const changes = storeSpy(exams)
        mouseClick(findChild(dialog, "dialogSave"))
        compare(changes.count, 1)
        verify(exams.store.activeTemplateId.startsWith("tpl-"))
        verify(/^tpl-\d{13}$/.test(exams.store.activeTemplateId), exams.store.activeTemplateId)
        waitForRendering(exams)
        const first = card(exams, 0)
        compare(findChild(first, "examTitle").text, data.expectTitle)
        compare(findChild(first, "familyPill").label, data.pill)
        compare(findChild(first, "familyPill").tone, PillTone.ok)
        compare(chips(first), [data.paper, data.size, "Seçili ✓"])
        compare(titles(exams).length, 4)
        // The old active template is active no more.
        compare(chips(card(exams, 2)).length, 2)

        const filter = findChild(exams, "examFilter")
        mouseClick(findChild(filter, "segment2"))
        compare(titles(exams)[0] === data.expectTitle, data.inKtt)
        mouseClick(findChild(filter, "segment1"))
        compare(titles(exams)[0] === data.expectTitle, !data.inKtt)
    }

    function test_cancel_changes_nothing_and_reopening_starts_afresh() {
        const exams = createExams()
        const changes = storeSpy(exams)
        let dialog = openDialog(exams)
        findChild(dialog, "titleField").text = "Silinecek"
        findChild(dialog, "keyField").text = "AAAA"
        findChild(dialog, "choiceField").activated(0)
        mouseClick(findChild(dialog, "dialogCancel"))
        tryCompare(exams, "openDialog", null)
        compare(changes.count, 0)
        compare(titles(exams).length, 3)

        dialog = openDialog(exams)
        compare(findChild(dialog, "titleField").text, "Yeni KTT Sınavı")
        compare(findChild(dialog, "keyField").text, "ABCDEABCDEABCDEABCDE")
        compare(findChild(dialog, "familyField").displayText, "KTT 4-Köşe Fiducial")
        compare(findChild(dialog, "choiceField").displayText, "5 Şık (A-E)")
        compare(findChild(dialog, "familyField").model.map(o => o.label),
                ["Sekonic Timing", "KTT 4-Köşe Fiducial", "KTT Matbu Timing"])
        compare(findChild(dialog, "choiceField").model.map(o => o.label),
                ["3 Şık (A-C)", "4 Şık (A-D)", "5 Şık (A-E)"])
        keyClick(Qt.Key_Escape)
        tryCompare(exams, "openDialog", null)
        compare(changes.count, 0)
    }

    // The layout file as the dialog shows it once chosen: its name, or why it cannot be used (then
    // "Kaydet" is off until it is changed or removed); a readable one is kept by the new template.
    function test_layout_file_is_shown_checked_and_kept() {
        const exams = createExams()
        const dialog = openDialog(exams)
        const name = findChild(dialog, "layoutFileName")
        const problem = findChild(dialog, "layoutProblem")
        const save = findChild(dialog, "dialogSave")
        verify(!findChild(dialog, "layoutClear").visible, "nothing to remove yet")
        compare(findChild(dialog, "layoutPick").text, "Dosya Seç")
        verify(save.enabled)

        const bad = SectionsFixture.writeTextFile("cevaplar.json", "{\"key\": \"ABCD\"}")
        dialog.layoutFile = exams.controller.describeLayoutFile(bad)
        compare(name.text, "cevaplar.json")
        verify(problem.visible)
        verify(problem.text.indexOf("biçimi tanınmadı") >= 0, problem.text)
        verify(!save.enabled, "a file that is no layout cannot be saved")
        mouseClick(save)
        verify(dialog.opened, "Kaydet does nothing while the file cannot be used")
        const clear = findChild(dialog, "layoutClear")
        tryVerify(() => clear.visible && clear.width > 0)
        waitForRendering(dialog.contentItem)
        mouseClick(clear)
        compare(dialog.layoutFile, null)
        verify(!problem.visible)
        verify(save.enabled)

        const good = SectionsFixture.writeTextFile("template.json",
            '{"pageDimensions": [1000, 800], "bubbleDimensions": [20, 20], "fieldBlocks": {"A": ' +
            '{"fieldType": "QTYPE_MCQ4", "origin": [400, 100], "bubblesGap": 50, "labelsGap": 40, "fieldLabels": ["q1..4"]}}}')
        dialog.layoutFile = exams.controller.describeLayoutFile(good)
        compare(name.text, "template.json")
        compare(findChild(dialog, "layoutPick").text, "Değiştir")
        verify(!problem.visible)
        // The key asks 20 questions, the layout prints 4: said, but no bar to saving.
        const note = findChild(dialog, "layoutNote")
        verify(note.visible)
        compare(note.text, "Cevap anahtarında 20 soru var, form düzeninde 4: fazlası her kağıtta boş ve şüpheli okunur.")
        verify(save.enabled)
        findChild(dialog, "keyField").text = "ABCD"
        verify(!note.visible, "four questions fit")
        mouseClick(save)
        tryCompare(exams, "openDialog", null)
        compare(exams.store.activeTemplate.layoutPath, good)
    }
}
