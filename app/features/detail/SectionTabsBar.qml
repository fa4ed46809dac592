import QtQuick
import Velumo.DesignSystem

// One chip per section, scrolling sideways; a red badge counts the section's open strips.
Flickable {
    id: bar

    required property var chips   // label, badge, selected
    signal selectSection(int index)

    readonly property velumoTokens tokens: VelumoTokensX.velumo

    implicitHeight: row.implicitHeight
    contentWidth: row.implicitWidth
    contentHeight: row.implicitHeight
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        spacing: 8
        Repeater {
            model: bar.chips
            Rectangle {
                id: chip
                required property var modelData
                required property int index
                objectName: "sectionChip" + index
                width: chipContent.implicitWidth + 24
                height: 34
                radius: 17
                color: modelData.selected ? bar.tokens.accentSoft : bar.tokens.surface
                border.color: modelData.selected ? "transparent" : bar.tokens.border
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Row {
                    id: chipContent
                    anchors.centerIn: parent
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.label
                        color: chip.modelData.selected ? bar.tokens.accent : bar.tokens.textMuted
                        font.pixelSize: 13
                        font.weight: chip.modelData.selected ? Font.Bold : Font.Medium
                    }
                    Rectangle {
                        objectName: "badge"
                        visible: chip.modelData.badge > 0
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(18, badgeText.implicitWidth + 8)
                        height: 18
                        radius: 9
                        color: "#DC2626"
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: chip.modelData.badge
                            color: "white"
                            font.pixelSize: 11
                            font.weight: Font.ExtraBold
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.selectSection(chip.index)
                }
            }
        }
    }
}
