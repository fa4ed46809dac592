import QtQuick
import Velumo.DesignSystem

// One exam template: its title and family pill, and chips for the paper, the size and "Seçili ✓" on
// the active one, which also has a thicker accent border.
Rectangle {
    id: examCard

    // { templateId, title, pillLabel, pillTone, active, chips }
    property var card: ({})
    signal tapped

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property bool active: card.active === true

    implicitHeight: content.height + 32
    radius: 20
    color: tokens.surface
    border.color: active ? tokens.accent : tokens.border
    border.width: active ? 1.8 : 1.0
    Accessible.role: Accessible.Button
    Accessible.name: card.title || ""

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: examCard.tokens.textPrimary
        opacity: mouse.pressed ? 0.06 : mouse.containsMouse ? 0.03 : 0
    }

    Column {
        id: content
        x: 18
        y: 16
        width: examCard.width - 36
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(titleText.height, pill.height)
            Text {
                id: titleText
                objectName: "examTitle"
                width: parent.width - pill.width - 12
                anchors.verticalCenter: parent.verticalCenter
                text: examCard.card.title || ""
                font.pixelSize: 16
                font.bold: true
                color: examCard.tokens.textPrimary
                // A long exam name takes a second line on a phone rather than losing its code.
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            MicroStatusPill {
                id: pill
                objectName: "familyPill"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                label: examCard.card.pillLabel || ""
                tone: examCard.card.pillTone === undefined ? PillTone.info : examCard.card.pillTone
            }
        }

        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: examCard.card.chips || []
                Rectangle {
                    required property string modelData
                    objectName: "cardChip"
                    width: chipText.implicitWidth + 20
                    height: chipText.implicitHeight + 10
                    radius: 8
                    color: examCard.tokens.accentSoft
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: parent.modelData
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: examCard.tokens.accent
                    }
                }
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: examCard.tapped()
    }
}
