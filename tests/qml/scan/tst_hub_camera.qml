import QtQuick
import QtTest
import Velumo.App
import Velumo.Testing

// The scan hub's entries and the camera page's two ways, on the real root view.
TestCase {
    id: testCase
    name: "HubCamera"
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

    function createApp() {
        const host = createTemporaryObject(hostComponent, testCase)
        const app = createTemporaryObject(appComponent, testCase, { windowControls: host.controls, width: 1360, height: 840 })
        app.themeScope.duration = 0
        waitForRendering(app)
        return app
    }

    function choose(app, button) {
        app.openScanHub()
        let b = null
        tryVerify(() => (b = findChild(app, button)) !== null && b.visible, 2000)
        mouseClick(b)
        tryCompare(app.navigator, "busy", false)
        tryVerify(() => findChild(app, button) === null, 3000, "the sheet closes and goes")
    }

    function test_hub_entries_push_their_screens_data() {
        return [
            { tag: "camera", button: "hubCamera", screen: "cameraScreen" },
            { tag: "gallery", button: "hubGallery", screen: "singleImageScreen" },
            { tag: "folder", button: "hubFolder", screen: "batchScanScreen" }
        ]
    }
    function test_hub_entries_push_their_screens(data) {
        const app = createApp()
        choose(app, data.button)
        compare(app.navigator.depth, 2)
        compare(app.navigator.currentItem.objectName, data.screen)
    }

    function test_camera_ways_replace_the_camera_page_data() {
        return [
            { tag: "single", button: "cameraSingleButton", screen: "singleImageScreen" },
            { tag: "folder", button: "cameraFolderButton", screen: "batchScanScreen" }
        ]
    }
    function test_camera_ways_replace_the_camera_page(data) {
        const app = createApp()
        choose(app, "hubCamera")
        mouseClick(findChild(app.navigator.currentItem, data.button))
        tryCompare(app.navigator, "busy", false)
        compare(app.navigator.currentItem.objectName, data.screen)
        compare(app.navigator.depth, 2, "replaced, not pushed")
        if (data.screen === "singleImageScreen")
            verify(app.navigator.currentItem.pickOnOpen)
        mouseClick(findChild(app.navigator.currentItem, "backButton"))
        tryCompare(app.navigator, "depth", 1)
        compare(app.navigator.currentItem.objectName, "shell")
    }

    function test_the_camera_title_follows_the_active_template() {
        const app = createApp()
        app.store.selectTemplate("tyt-sr1800")
        app.openCamera()
        tryCompare(app.navigator, "busy", false)
        const title = findChild(app.navigator.currentItem, "pageTitle").text
        verify(title.startsWith("Kamera · ") && title.length > "Kamera · ".length, title)
        const first = title
        app.navigator.pop()
        tryCompare(app.navigator, "busy", false)
        app.store.selectTemplate("lgs-omr97")
        app.openCamera()
        tryCompare(app.navigator, "busy", false)
        verify(findChild(app.navigator.currentItem, "pageTitle").text !== first)
    }

    function test_open_single_image_with_a_path_detects_it_at_once() {
        const app = createApp()
        const page = app.openSingleImage("/no/such/sheet.jpg")
        tryCompare(app.navigator, "busy", false)
        verify(!page.pickOnOpen)
        compare(page.controller.imagePath, "/no/such/sheet.jpg")
        tryVerify(() => !page.controller.busy, 30000)
        verify(page.controller.message.startsWith("Otomatik algılama yapılamadı ("), page.controller.message)
    }
}
