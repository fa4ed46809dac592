import QtQuick
import QtTest
import Velumo.App
import Velumo.Testing
import Velumo.Testing.Sections

// The results list's header buttons reach the root: "Dışa Aktar" opens the export sheet over the window,
// and the send button answers in the root's snack bar (no webhook is set, so nothing is sent).
TestCase {
    id: testCase
    name: "ResultsActions"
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

    function createAppWithResults() {
        const host = createTemporaryObject(hostComponent, testCase)
        const app = createTemporaryObject(appComponent, testCase, { windowControls: host.controls, width: 1360, height: 840 })
        app.themeScope.duration = 0
        SectionsFixture.addResults(app.store, 3, 1)
        app.select(2)
        waitForRendering(app)
        return app
    }

    function test_export_button_opens_the_export_sheet() {
        const app = createAppWithResults()
        const shell = findChild(app, "shell")
        const button = findChild(shell.currentSection, "exportButton")
        verify(button.enabled)
        mouseClick(button)
        let tile = null
        tryVerify(() => (tile = findChild(app, "csvTile")) !== null && tile.visible, 2000, "the export sheet opens")
        compare(findChild(app, "countPill").label, "3 Kayıt")
        keyClick(Qt.Key_Escape)
        tryVerify(() => findChild(app, "csvTile") === null, 3000, "the closed sheet is gone")
    }

    function test_send_button_answers_in_the_snack_bar() {
        const app = createAppWithResults()
        const shell = findChild(app, "shell")
        mouseClick(findChild(shell.currentSection, "syncButton"))
        const snack = findChild(app, "exportSnack")
        tryVerify(() => snack.visible, 3000, "the send says what happened")
        verify(snack.text.length > 0)
    }
}
