import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem

// One question: its number, one bubble per letter, the suspect pill on a suspect row and the "Boş"
// chip. A bubble never clears itself: tapping the chosen one reports it again.
Rectangle {
    id: choiceRow

    required property var row      // question, label, choice (or null), suspect, kindLabel, listed
    required property var letters
    property bool current: false
    signal changeChoice(var choice)

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property color red: "#DC2626"
    readonly property bool suspect: row.suspect === true
    readonly property bool compact: width < 380
    readonly property real bubble: compact ? 30 : 34

    implicitHeight: content.implicitHeight + 12
    radius: 10
    color: suspect ? VelumoTheme.opacity(red, 11) : "transparent"
    border.color: current ? tokens.accent : suspect ? VelumoTheme.opacity(red, 45) : "transparent"
    border.width: current ? 2 : 1
    Accessible.role: Accessible.Row
    Accessible.name: "Soru " + (choiceRow.row.question + 1)

    RowLayout {
        id: content
        x: 8
        width: parent.width - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Text {
            Layout.preferredWidth: choiceRow.compact ? 34 : 46
            text: choiceRow.row.label
            color: choiceRow.suspect ? choiceRow.red : choiceRow.tokens.textPrimary
            font.weight: Font.ExtraBold
            font.pixelSize: 14
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: choiceRow.letters
                Rectangle {
                    id: bubble
                    required property string modelData
                    required property int index
                    readonly property bool selected: choiceRow.row.choice === index
                    readonly property bool listed: choiceRow.suspect && choiceRow.row.listed.indexOf(index) >= 0
                    objectName: "bubble" + modelData
                    width: choiceRow.bubble
                    height: choiceRow.bubble
                    radius: width / 2
                    color: selected ? (choiceRow.suspect ? choiceRow.red : choiceRow.tokens.accent)
                                    : listed ? VelumoTheme.opacity(choiceRow.red, 22) : choiceRow.tokens.surfaceMuted
                    border.color: selected ? (choiceRow.suspect ? choiceRow.red : choiceRow.tokens.info)
                                           : listed ? choiceRow.red : choiceRow.tokens.border
                    border.width: selected || listed ? 2 : 1
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: "Soru " + (choiceRow.row.question + 1) + " şık " + modelData
                    Accessible.checked: selected
                    Behavior on color { ColorAnimation { duration: 140 } }
                    Behavior on border.color { ColorAnimation { duration: 140 } }
                    Behavior on width { NumberAnimation { duration: 140 } }
                    Behavior on height { NumberAnimation { duration: 140 } }
                    Text {
                        anchors.centerIn: parent
                        text: bubble.modelData
                        color: bubble.selected ? "white" : bubble.listed ? choiceRow.red : choiceRow.tokens.textMuted
                        font.bold: true
                        font.pixelSize: 13
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: choiceRow.changeChoice(bubble.index)
                    }
                }
            }
            Rectangle {
                visible: choiceRow.suspect
                width: kind.implicitWidth + 16
                height: kind.implicitHeight + 8
                radius: height / 2
                color: VelumoTheme.opacity(choiceRow.red, 16)
                border.color: VelumoTheme.opacity(choiceRow.red, 50)
                Text {
                    id: kind
                    anchors.centerIn: parent
                    text: choiceRow.row.kindLabel
                    color: choiceRow.red
                    font.pixelSize: 11
                    font.bold: true
                }
            }
        }

        Rectangle {
            id: blank
            objectName: "blankChip"
            readonly property bool selected: choiceRow.row.choice === null || choiceRow.row.choice === undefined
            Layout.preferredWidth: blankLabel.implicitWidth + 18
            Layout.preferredHeight: 28
            radius: 8
            color: selected ? choiceRow.tokens.surfaceMuted : "transparent"
            border.color: choiceRow.tokens.border
            Accessible.role: Accessible.Button
            Accessible.name: "Soru " + (choiceRow.row.question + 1) + " boş"
            Text {
                id: blankLabel
                anchors.centerIn: parent
                text: "Boş"
                color: blank.selected ? choiceRow.tokens.info : choiceRow.tokens.textMuted
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: choiceRow.changeChoice(null)
            }
        }
    }
}
