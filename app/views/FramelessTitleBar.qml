import QtQuick
import Velumo.DesignSystem
import Velumo.App.Views

// The 40-pixel bar on top of every page: a drag area, then theme, minimise, maximise/restore and close.
// It has no background; the chrome's page colour shows through.
Item {
    id: bar

    required property WindowControls windowControls
    signal toggleTheme

    readonly property bool darkTheme: VelumoTokensX.dark
    readonly property bool maximized: windowControls ? windowControls.isMaximized : false

    implicitHeight: 40

    MouseArea {
        id: dragArea
        objectName: "dragArea"

        property point pressedAt
        property bool dragStarted: false

        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: buttons.left
        acceptedButtons: Qt.LeftButton

        onPressed: mouse => {
            pressedAt = Qt.point(mouse.x, mouse.y)
            dragStarted = false
        }
        // The move starts once the pointer has travelled the platform's drag distance, so that a double
        // click is not swallowed by a zero-length move loop.
        onPositionChanged: mouse => {
            if (dragStarted || !pressed)
                return
            const dx = mouse.x - pressedAt.x
            const dy = mouse.y - pressedAt.y
            if (Math.abs(dx) + Math.abs(dy) >= Qt.styleHints.startDragDistance) {
                dragStarted = true
                bar.windowControls.startDrag()
            }
        }
        onDoubleClicked: bar.windowControls.toggleMaximize()
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top

        WindowControlButton {
            objectName: "themeButton"
            label: bar.darkTheme ? "Açık Tema" : "Koyu Tema"
            iconName: bar.darkTheme ? "sun" : "moon"
            iconSize: 15
            onTapped: bar.toggleTheme()
        }
        WindowControlButton {
            objectName: "minimizeButton"
            label: "Küçült"
            iconName: "minimize"
            iconSize: 16
            onTapped: bar.windowControls.minimize()
        }
        WindowControlButton {
            objectName: "maximizeButton"
            label: bar.maximized ? "Önceki Boyut" : "Ekranı Kapla"
            iconName: bar.maximized ? "restore" : "maximize"
            iconSize: bar.maximized ? 13 : 15
            onTapped: bar.windowControls.toggleMaximize()
        }
        WindowControlButton {
            objectName: "closeButton"
            label: "Kapat"
            iconName: "close"
            iconSize: 16
            isDanger: true
            onTapped: bar.windowControls.close()
        }
    }
}
