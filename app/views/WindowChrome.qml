import QtQuick
import Velumo.DesignSystem
import Velumo.App.Views

// Frames the page navigator once: the page colour, the title bar on top, the pages below it, and a
// 1-pixel border (border at 90 %) while the window is not maximized.
Rectangle {
    id: chrome

    required property WindowControls windowControls
    signal toggleTheme
    default property alias content: body.data

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property bool bordered: !(windowControls && windowControls.isMaximized)

    color: tokens.background

    FramelessTitleBar {
        id: titleBar
        objectName: "titleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 40
        windowControls: chrome.windowControls
        onToggleTheme: chrome.toggleTheme()
    }

    Item {
        id: body
        objectName: "chromeBody"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
    }

    // Dialogs and sheets dim and block the page area only, never the title bar.
    VelumoModalLayer {
        id: modalLayer
        objectName: "modalLayer"
        anchors.fill: body
        z: 999

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.45)
            opacity: modalLayer.active ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
    }

    Rectangle {
        objectName: "windowBorder"
        anchors.fill: parent
        z: 1000
        visible: chrome.bordered
        color: "transparent"
        border.width: 1
        border.color: VelumoTheme.opacity(chrome.tokens.border, 90)
    }
}
