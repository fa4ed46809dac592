import QtQuick
import QtTest
import Velumo.App
import Velumo.EngineStatus
import Velumo.Testing

TestCase {
    id: testCase
    name: "SidebarEngineCard"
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
    Component {
        id: engineComponent
        EngineStatus {}
    }

    function test_card_says_which_reader_reads() {
        const host = createTemporaryObject(hostComponent, testCase)
        const app = createTemporaryObject(appComponent, testCase, { windowControls: host.controls, width: 1360, height: 840 })
        waitForRendering(app)
        const engine = createTemporaryObject(engineComponent, testCase)
        const sidebar = findChild(app, "sidebar")
        compare(findChild(sidebar, "engineSummary").text, engine.summary)
        compare(findChild(findChild(sidebar, "engineStat"), "statValue").text, engine.found ? "Hazır" : "Yok")
        compare(findChild(sidebar, "engineDot").color, Qt.color(engine.found ? "#34D399" : "#FBBF24"))
    }
}
