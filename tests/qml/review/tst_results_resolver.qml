import QtQuick
import QtTest
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Results
import Velumo.ReviewTesting

// The results list and the suspect resolver on sheets the engine read from the samples.
TestCase {
    id: testCase
    name: "ResultsResolver"
    when: windowShown
    width: 1200
    height: 800
    visible: true

    VelumoThemeScope { dark: false; duration: 0 }

    Component { id: storeComponent; VelumoStore {} }
    Component {
        id: screenComponent
        ResultsScreen {
            width: testCase.width
            height: testCase.height
            property var opened: []
            onOpenDetail: id => opened.push(id)
        }
    }

    // photo_00000: two sections, three open strips; scan_00005: clean; photo_00005: one double mark.
    function makeScreen() {
        const store = createTemporaryObject(storeComponent, testCase)
        compare(ReviewTesting.readSamples(store, ["photo_00000.jpg", "scan_00005.jpg", "photo_00005.jpg"]), 3)
        const screen = createTemporaryObject(screenComponent, testCase, { store: store })
        waitForRendering(screen)
        return screen
    }
    function cardFor(screen, id) {
        for (let i = 0; i < screen.list.count; ++i) {
            screen.list.positionViewAtIndex(i, 0)
            const card = findChild(screen.list, "card" + i)
            if (card && card.card.id === id)
                return card
        }
        return null
    }
    function resolverOpen(screen) {
        return screen.activeResolver
    }
    function inSheet(sheet, name) {
        return findChild(sheet.contentItem, name)
    }
    function openResolver(screen, id) {
        const sheet = screen.showSuspectResolverSheet(id, screen.presenter.activeChoiceCount)
        verify(sheet !== null)
        tryCompare(sheet, "opened", true)
        return sheet
    }

    function test_filters_count_and_empty_texts() {
        const screen = makeScreen()
        const store = screen.store
        const segments = screen.presenter.segments
        compare(segments[0].label, "Tümü (3)")
        compare(segments[2].label, "Şüpheli (" + store.suspectCount + ")")
        const ok = parseInt(segments[1].label.match(/\d+/)[0])
        compare(ok + store.suspectCount, 3)
        screen.presenter.filter = 1
        compare(screen.list.count, ok)
        screen.presenter.filter = 2
        compare(screen.list.count, store.suspectCount)
        verify(findChild(screen, "exportButton").enabled)

        const empty = createTemporaryObject(screenComponent, testCase,
                                            { store: createTemporaryObject(storeComponent, testCase) })
        compare(findChild(empty, "emptyText").text, "Henüz okunan kağıt yok")
        verify(!findChild(empty, "exportButton").enabled)
        verify(!findChild(empty, "syncButton").enabled)
    }

    function test_resolving_one_strip_at_a_time_until_read() {
        const screen = makeScreen()
        const store = screen.store
        const id = ReviewTesting.findResult(store, 2, -1)
        verify(id !== "")
        let open = ReviewTesting.result(store, id).openStrips
        verify(open.length >= 2)
        const card = cardFor(screen, id)
        const pill = findChild(card, "statusPill")
        verify(pill.label.endsWith("(Soru " + (open[0] + 1) + ")"), pill.label)

        // The first by tapping the card's pill and a letter.
        mouseClick(pill)
        let sheet = resolverOpen(screen)
        verify(sheet !== null, "the pill opens the resolver")
        tryCompare(sheet, "opened", true)
        compare(inSheet(sheet, "resolverTitle").text, "Kontrol Et (Soru " + (open[0] + 1) + ")")
        mouseClick(inSheet(sheet, "letterB"))
        tryVerify(() => screen.activeResolver === null)
        let after = ReviewTesting.result(store, id)
        compare(after.choices[open[0]], 1)
        compare(after.openStrips[0], open[1], "the next strip moves up")
        tryVerify(() => findChild(cardFor(screen, id), "statusPill").label.endsWith("(Soru " + (open[1] + 1) + ")"))

        // The rest with "Boş": resolved and blank.
        while (ReviewTesting.result(store, id).openStrips.length > 0) {
            const question = ReviewTesting.result(store, id).openStrips[0]
            sheet = openResolver(screen, id)
            mouseClick(inSheet(sheet, "blankButton"))
            tryVerify(() => screen.activeResolver === null)
            compare(ReviewTesting.result(store, id).choices[question], null)
            verify(ReviewTesting.result(store, id).openStrips.indexOf(question) < 0)
        }
        compare(screen.showSuspectResolverSheet(id, 5), null, "nothing opens without an open strip")
        const last = findChild(cardFor(screen, id), "statusPill").label
        verify(last === "Okundu ✓" || last.startsWith("Şüpheli ("), last)
    }

    function test_keyboard_path_through_the_resolver() {
        const screen = makeScreen()
        const store = screen.store
        screen.forceActiveFocus()
        // Walk down to the card with several open strips and open its resolver with Space.
        const id = ReviewTesting.findResult(store, 2, -1)
        const cards = screen.presenter.cards
        let index = cards.findIndex(c => c.id === id)
        verify(index >= 0)
        for (let i = 0; i < index; ++i)
            keyClick(Qt.Key_Down)
        compare(screen.currentIndex, index)
        const open = ReviewTesting.result(store, id).openStrips
        keyClick(Qt.Key_Space)
        tryVerify(() => screen.activeResolver !== null && screen.activeResolver.opened)

        // A letter answers the first strip; the next strip of the sheet follows by itself.
        keyClick(Qt.Key_C)
        compare(ReviewTesting.result(store, id).choices[open[0]], 2)
        tryVerify(() => screen.activeResolver !== null && screen.activeResolver.opened
                  && screen.activeResolver.info.questionIndex === open[1])
        // Delete leaves the rest blank, one after the other.
        for (let k = 1; k < open.length; ++k) {
            tryVerify(() => screen.activeResolver !== null && screen.activeResolver.opened
                      && screen.activeResolver.info.questionIndex === open[k])
            keyClick(Qt.Key_Delete)
            tryVerify(() => ReviewTesting.result(store, id).choices[open[k]] === null)
        }
        tryVerify(() => screen.activeResolver === null)
        compare(ReviewTesting.result(store, id).openStrips.length, 0)
        // Then the next card with an open strip becomes the current one, and Enter opens it.
        const next = screen.presenter.cards[screen.currentIndex]
        verify(next.opensResolver || screen.presenter.cards.every(c => !c.opensResolver))
        keyClick(Qt.Key_Return)
        compare(screen.opened, [next.id])
    }

    function test_resolver_offers_the_active_templates_letters() {
        const screen = makeScreen()
        const id = ReviewTesting.findResult(screen.store, 1, -1)
        const sheet = screen.showSuspectResolverSheet(id, 4)
        tryCompare(sheet, "opened", true)
        verify(inSheet(sheet, "letterD") !== null)
        compare(inSheet(sheet, "letterE"), null)
        compare(sheet.info.bubbles.length, 4)
        sheet.close()
    }

    function test_resolving_a_card_far_down_keeps_the_list_where_it_is() {
        const screen = makeScreen()
        screen.height = 330
        const list = screen.list
        list.positionViewAtEnd()
        waitForRendering(list)
        const scrolled = list.contentY
        verify(scrolled > 0, "the list is longer than the screen")
        const id = ReviewTesting.findResult(screen.store, 1, -1)
        const question = ReviewTesting.result(screen.store, id).openStrips[0]
        const sheet = openResolver(screen, id)
        mouseClick(inSheet(sheet, "letterA"))
        tryVerify(() => screen.activeResolver === null)
        compare(ReviewTesting.result(screen.store, id).choices[question], 0)
        compare(list.contentY, scrolled)
    }
}
