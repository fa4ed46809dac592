import QtQuick
import Velumo.DesignSystem

// A settings card of one row: an optional image at the left, a bold title over one-line subtitles, and
// at the right either a pill or a text button in bold accent.
VelumoCard {
    id: card

    property string title
    property var subtitles: []
    property url imageSource
    property string pillLabel
    property int pillTone: PillTone.info
    property string actionLabel
    signal action

    implicitHeight: Math.max(texts.implicitHeight, logo.visible ? logo.height : 0) + 32

    Image {
        id: logo
        visible: card.imageSource.toString() !== ""
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        source: card.imageSource
        sourceSize: Qt.size(68, 68)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    Column {
        id: texts
        anchors.left: logo.visible ? logo.right : parent.left
        anchors.leftMargin: logo.visible ? 14 : 18
        anchors.right: trailing.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            objectName: "cardTitle"
            width: parent.width
            text: card.title
            font.pixelSize: 15
            font.bold: true
            color: card.tokens.textPrimary
            // Two lines on a phone rather than losing the engine's or the maker's name.
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Repeater {
            model: card.subtitles
            Text {
                required property string modelData
                required property int index
                objectName: "cardSubtitle" + index
                width: texts.width
                text: modelData
                font.pixelSize: 12
                color: card.tokens.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: pill.visible ? pill.implicitWidth : actionText.visible ? actionText.implicitWidth : 0
        height: Math.max(pill.implicitHeight, actionText.implicitHeight)

        MicroStatusPill {
            id: pill
            objectName: "cardPill"
            visible: card.pillLabel !== ""
            anchors.verticalCenter: parent.verticalCenter
            label: card.pillLabel
            tone: card.pillTone
        }
        Text {
            id: actionText
            objectName: "cardAction"
            visible: card.actionLabel !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: card.actionLabel
            font.pixelSize: 14
            font.bold: true
            font.underline: actionMouse.containsMouse
            color: card.tokens.accent
            Accessible.role: Accessible.Button
            Accessible.name: text
            MouseArea {
                id: actionMouse
                anchors.fill: parent
                anchors.margins: -8
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: card.action()
            }
        }
    }
}
