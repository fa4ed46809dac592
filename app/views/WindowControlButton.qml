import QtQuick
import Velumo.DesignSystem
import Velumo.App.Views

// One caption button, 44 × 40 with a centred icon. The label is not drawn: it is what assistive
// technology announces.
Item {
    id: button

    property string label
    property string iconName
    property real iconSize: 16
    property bool isDanger: false
    readonly property bool isHovered: mouse.containsMouse
    readonly property velumoTokens tokens: VelumoTokensX.velumo

    signal tapped

    width: 44
    height: 40

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: tapped()

    Rectangle {
        objectName: "hoverBackground"
        anchors.fill: parent
        color: WindowButtonColors.background(button.tokens, button.isDanger, button.isHovered)
        Behavior on color { ColorAnimation { duration: 110 } }
    }

    VelumoIcon {
        objectName: "icon"
        anchors.centerIn: parent
        name: button.iconName
        size: button.iconSize
        color: WindowButtonColors.icon(button.tokens, button.isDanger, button.isHovered)
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tapped()
    }
}
