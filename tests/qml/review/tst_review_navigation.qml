import QtQuick
import QtTest
import Velumo.App
import Velumo.Testing
import Velumo.ReviewTesting

// The review screens in the running program: "Sonuçlar" in the shell, a card opening its sheet on the
// navigator, and back.
TestCase {
    id: testCase
    name: "ReviewNavigation"
    when: windowShown
    width: 1400
    height: 900
    visible: true

    Component { id: hostComponent; TestWindowHost {} }
    Component { id: appComponent; VelumoApp {} }

    function test_a_card_opens_its_sheet_and_back_returns_to_the_list() {
        const host = createTemporaryObject(hostComponent, testCase)
        const app = createTemporaryObject(appComponent, testCase, { windowControls: host.controls, width: 1360, height: 840 })
        app.themeScope.duration = 0
        compare(ReviewTesting.readSamples(app.store, ["scan_00005.jpg", "photo_00005.jpg"]), 2)
        app.select(2)
        const shell = findChild(app, "shell")
        const results = shell.currentSection
        waitForRendering(app)
        compare(findChild(results, "sectionTitle").text, "Sonuçlar")
        const card = findChild(results.list, "card1")
        mouseClick(card, 20, 20)
        const navigator = app.navigator
        tryCompare(navigator, "depth", 2)
        tryCompare(navigator, "busy", false)
        const detail = navigator.currentItem
        compare(detail.resultId, card.card.id)
        compare(findChild(detail, "titleText").text, card.card.studentName)
        mouseClick(findChild(detail, "backButton"))
        tryCompare(navigator, "depth", 1)
        compare(app.selectedIndex, 2)

        // The scan screens open a sheet by id the same way.
        const page = app.openSheetDetail(card.card.id)
        tryCompare(navigator, "depth", 2)
        verify(page === navigator.currentItem)
    }
}
