import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem

// One question: its number, one bubble per letter, the suspect pill on a suspect row and the "Boş"
// chip. A bubble never clears itself: tapping the chosen one reports it again.
Rectangle {
    id: row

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
    Accessible.name: "Soru " + (row.row.question + 1)

    RowLayout {
        id: content
        x: 8
        width: parent.width - 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Text {
            Layout.preferredWidth: row.compact ? 34 : 46
            text: row.row.label
            color: row.suspect ? row.red : row.tokens.textPrimary
            font.weight: Font.ExtraBold
            font.pixelSize: 14
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: row.letters
                Rectangle {
                    id: bubble
                    required property string modelData
                    required property int index
                    readonly property bool selected: row.row.choice === index
                    readonly property bool listed: row.suspect && row.row.listed.indexOf(index) >= 0
                    objectName: "bubble" + modelData
                    width: row.bubble
                    height: row.bubble
                    radius: width / 2
                    color: selected ? (row.suspect ? row.red : row.tokens.accent)
                                    : listed ? VelumoTheme.opacity(row.red, 22) : row.tokens.surfaceMuted
                    border.color: selected ? (row.suspect ? row.red : row.tokens.info)
                                           : listed ? row.red : row.tokens.border
                    border.width: selected || listed ? 2 : 1
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: "Soru " + (row.row.question + 1) + " şık " + modelData
                    Accessible.checked: selected
                    Behavior on color { ColorAnimation { duration: 140 } }
                    Behavior on border.color { ColorAnimation { duration: 140 } }
                    Behavior on width { NumberAnimation { duration: 140 } }
                    Behavior on height { NumberAnimation { duration: 140 } }
                    Text {
                        anchors.centerIn: parent
                        text: bubble.modelData
                        color: bubble.selected ? "white" : bubble.listed ? row.red : row.tokens.textMuted
                        font.bold: true
                        font.pixelSize: 13
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.changeChoice(bubble.index)
                    }
                }
            }
            Rectangle {
                visible: row.suspect
                width: kind.implicitWidth + 16
                height: kind.implicitHeight + 8
                radius: height / 2
                color: VelumoTheme.opacity(row.red, 16)
                border.color: VelumoTheme.opacity(row.red, 50)
                Text {
                    id: kind
                    anchors.centerIn: parent
                    text: row.row.kindLabel
                    color: row.red
                    font.pixelSize: 11
                    font.bold: true
                }
            }
        }

        Rectangle {
            id: blank
            objectName: "blankChip"
            readonly property bool selected: row.row.choice === null || row.row.choice === undefined
            Layout.preferredWidth: blankLabel.implicitWidth + 18
            Layout.preferredHeight: 28
            radius: 8
            color: selected ? row.tokens.surfaceMuted : "transparent"
            border.color: row.tokens.border
            Accessible.role: Accessible.Button
            Accessible.name: "Soru " + (row.row.question + 1) + " boş"
            Text {
                id: blankLabel
                anchors.centerIn: parent
                text: "Boş"
                color: blank.selected ? row.tokens.info : row.tokens.textMuted
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: row.changeChoice(null)
            }
        }
    }
}
