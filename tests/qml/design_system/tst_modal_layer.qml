import QtQuick
import QtTest
import Velumo.DesignSystem

// With a layer in the window (as the chrome places one), popups are non-modal over it; the layer
// blocks the page and closes only dismissible popups.
TestCase {
    id: testCase
    name: "ModalLayer"
    when: windowShown
    width: 600
    height: 400
    visible: true

    property int pagePresses: 0

    MouseArea {
        anchors.fill: parent
        onPressed: testCase.pagePresses++
    }

    VelumoModalLayer {
        id: layer
        anchors.fill: parent
    }

    VelumoDialog {
        id: dialog
        width: 200
        height: 120
    }

    function cleanup() {
        dialog.dismissible = true
        dialog.close()
        tryCompare(dialog, "visible", false)
        testCase.pagePresses = 0
    }

    function test_the_layer_blocks_the_page_and_dismisses() {
        verify(dialog.layered)
        verify(!dialog.modal)
        mouseClick(testCase, 5, 5)
        compare(testCase.pagePresses, 1, "an idle layer lets presses through")
        dialog.open()
        verify(layer.active)
        mouseClick(testCase, 5, 5)
        compare(testCase.pagePresses, 1, "the page gets nothing while the dialog is open")
        tryCompare(dialog, "visible", false, 2000)
        verify(!layer.active)
    }

    function test_a_non_dismissible_dialog_stays() {
        dialog.dismissible = false
        dialog.open()
        tryCompare(dialog, "opened", true)
        mouseClick(testCase, 5, 5)
        wait(100)
        verify(dialog.visible)
        compare(testCase.pagePresses, 0)
        keyClick(Qt.Key_Escape)
        wait(100)
        verify(dialog.visible, "nor does Escape close it")
    }
}
