import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem

// The newest results (at most six, newest first), each opening its sheet's detail; an invitation to
// scan a folder while there are none.
VelumoCard {
    id: card

    // { id, avatar, name, subtitle, pillLabel, pillTone } per row.
    property var rows: []
    signal showAll
    signal rowTapped(string id)
    signal folderScan

    implicitHeight: column.height + 32

    component RecentRow: Rectangle {
        id: row
        required property var modelData
        required property int index
        objectName: "recentRow" + index
        width: column.width
        height: 58
        radius: 12
        color: mouse.containsMouse ? VelumoTheme.opacity(card.tokens.textPrimary, 4) : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: modelData.name

        Rectangle {
            id: avatar
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 38
            height: 38
            radius: 19
            color: card.tokens.accentSoft
            Text {
                objectName: "avatar"
                anchors.centerIn: parent
                text: row.modelData.avatar
                font.pixelSize: 15
                font.weight: Font.ExtraBold
                color: card.tokens.accent
            }
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: pill.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "rowName"
                width: parent.width
                text: row.modelData.name
                font.pixelSize: 14
                font.bold: true
                color: card.tokens.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "rowSubtitle"
                width: parent.width
                text: row.modelData.subtitle
                font.pixelSize: 12
                color: card.tokens.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        MicroStatusPill {
            id: pill
            objectName: "rowPill"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            label: row.modelData.pillLabel
            tone: row.modelData.pillTone
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card.rowTapped(row.modelData.id)
        }
    }

    component EmptyRecentState: Column {
        objectName: "emptyRecentState"
        width: column.width
        topPadding: 8
        bottomPadding: 4
        spacing: 10
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            radius: 28
            color: card.tokens.accentSoft
            VelumoIcon {
                anchors.centerIn: parent
                name: "folderOpen"
                size: 26
                color: card.tokens.accent
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Henüz tarama yapılmadı"
            font.pixelSize: 15
            font.bold: true
            color: card.tokens.textPrimary
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Bir klasör seçerek toplu okumayı başlatın."
            font.pixelSize: 13
            color: card.tokens.textMuted
            wrapMode: Text.Wrap
        }
        VelumoFilledButton {
            objectName: "emptyFolderScan"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Klasör Tara"
            iconName: "folder"
            onClicked: card.folderScan()
        }
    }

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 4

        Item {
            width: parent.width
            height: 34
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Son Okumalar"
                font.pixelSize: 16
                font.bold: true
                color: card.tokens.textPrimary
            }
            Text {
                id: showAllLink
                objectName: "showAll"
                visible: card.rows.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Tümünü gör"
                font.pixelSize: 13
                font.bold: true
                font.underline: showAllMouse.containsMouse
                color: card.tokens.accent
                Accessible.role: Accessible.Button
                Accessible.name: text
                MouseArea {
                    id: showAllMouse
                    anchors.fill: parent
                    anchors.margins: -6
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.showAll()
                }
            }
        }

        Repeater {
            model: card.rows
            RecentRow {}
        }
        Loader {
            active: card.rows.length === 0
            visible: active
            width: parent.width
            sourceComponent: EmptyRecentState {}
        }
    }
}
