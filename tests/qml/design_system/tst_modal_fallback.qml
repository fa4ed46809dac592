import QtQuick
import QtTest
import Velumo.DesignSystem

// Without the window chrome's layer, dialogs and sheets are ordinary modal popups.
TestCase {
    id: testCase
    name: "ModalFallback"
    when: windowShown
    width: 600
    height: 400
    visible: true

    property int pagePresses: 0

    MouseArea {
        anchors.fill: parent
        onPressed: testCase.pagePresses++
    }

    VelumoDialog {
        id: dialog
        objectName: "dialog"
        width: 200
        height: 120
    }

    VelumoBottomSheet {
        id: sheet
        height: 120
    }

    function test_dialog_and_sheet_are_modal_without_a_layer() {
        for (const popup of [dialog, sheet]) {
            verify(!popup.layered)
            verify(popup.modal)
            popup.open()
            tryCompare(popup, "opened", true)
            mouseClick(testCase, 5, 5)
            compare(testCase.pagePresses, 0, "the page behind gets nothing")
            tryCompare(popup, "visible", false, 2000, "a press outside closes it")
        }
    }
}
