import QtQuick
import QtTest
import Velumo.DesignSystem
import Velumo.App.Views
import Velumo.ReviewTesting

// The zoom view: fitted first, wheel zoom held between its limits, a broken file shows its mark.
TestCase {
    id: testCase
    name: "ZoomableFileImage"
    when: windowShown
    width: 600
    height: 600
    visible: true

    Component {
        id: viewComponent
        ZoomableFileImage { width: 400; height: 500; minScale: 0.8; maxScale: 5 }
    }

    function test_fit_and_wheel_zoom_limits() {
        const view = createTemporaryObject(viewComponent, testCase, {
            source: Qt.resolvedUrl("../../../samples/scan_00005.jpg").toString().replace("file://", "")
        })
        tryCompare(view.image, "status", Image.Ready, 5000)
        compare(view.zoom, 1)
        const painted = view.image.paintedWidth / view.image.paintedHeight
        fuzzyCompare(painted, view.image.sourceSize.width / view.image.sourceSize.height, 0.01)
        verify(view.image.paintedWidth <= 400.5 && view.image.paintedHeight <= 500.5, "fitted whole")
        for (let i = 0; i < 20; ++i)
            mouseWheel(view, 200, 250, 0, 240)
        compare(view.zoom, 5)
        for (let i = 0; i < 40; ++i)
            mouseWheel(view, 200, 250, 0, -240)
        compare(view.zoom, 0.8)
        view.source = ""
        compare(view.zoom, 1, "a new file starts fitted")
    }

    function test_undecodable_file_shows_the_broken_mark() {
        const path = ReviewTesting.tempPath("not_an_image.jpg")
        verify(ReviewTesting.writeFile(path, "this is no JPEG"))
        const view = createTemporaryObject(viewComponent, testCase, { source: path })
        tryVerify(() => view.broken, 5000)
        verify(findChild(view, "brokenImage").visible)
    }
}
