import QtQuick
import Velumo.DesignSystem

// The bottom bar of narrow layouts: four section tabs around a raised scan button, five equal slots.
// `sections` lists the four tabs in index order as { label, barIcon }; the scan button sits in the middle.
Rectangle {
    id: bar

    property int selectedIndex: 0
    property var sections: []
    signal select(int index)
    signal scan

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property real slotWidth: width / 5

    implicitHeight: 74
    color: tokens.surface

    Rectangle {
        width: parent.width
        height: 1
        color: bar.tokens.border
    }

    component NavTab: Item {
        id: tab

        property int tabIndex
        required property string label
        required property string iconName
        readonly property bool selected: tabIndex === bar.selectedIndex
        readonly property color contentColor: selected ? bar.tokens.accent : bar.tokens.textMuted

        objectName: "navTab" + tabIndex
        width: bar.slotWidth
        height: bar.height

        Accessible.role: Accessible.Button
        Accessible.name: label

        Column {
            anchors.centerIn: parent
            spacing: 4

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 52
                height: 28
                radius: 14
                color: tab.selected ? bar.tokens.accentSoft : "transparent"
                Behavior on color { ColorAnimation { duration: 180 } }

                VelumoIcon {
                    anchors.centerIn: parent
                    name: tab.iconName
                    size: 20
                    color: tab.contentColor
                }
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.label
                font.pixelSize: 11
                font.weight: tab.selected ? Font.Bold : Font.Medium
                color: tab.contentColor
            }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: bar.select(tab.tabIndex)
        }
    }

    Row {
        y: 1
        height: parent.height - 1

        Repeater {
            model: bar.sections.slice(0, 2)
            NavTab {
                required property var modelData
                required property int index
                tabIndex: index
                label: modelData.label
                iconName: modelData.barIcon
            }
        }

        Item {
            id: scanSlot
            objectName: "scanSlot"
            width: bar.slotWidth
            height: parent.height
            Accessible.role: Accessible.Button
            Accessible.name: "TARA"

            Column {
                anchors.centerIn: parent
                spacing: 4

                VelumoGradientBox {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    radius: 16
                    from: bar.tokens.accent
                    to: bar.tokens.brandDeep
                    VelumoIcon {
                        anchors.centerIn: parent
                        name: "focusFrame"
                        size: 24
                        color: "white"
                    }
                }

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "TARA"
                    font.pixelSize: 10
                    font.weight: Font.ExtraBold
                    font.letterSpacing: 1.2
                    color: bar.tokens.textPrimary
                }
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: bar.scan()
            }
        }

        Repeater {
            model: bar.sections.slice(2)
            NavTab {
                required property var modelData
                required property int index
                tabIndex: index + 2
                label: modelData.label
                iconName: modelData.barIcon
            }
        }
    }
}
