import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.App.Views
import Velumo.Features.Scan

// One row of the batch: a thumbnail (or a document badge), the name, the figures line and a status
// pill; a file that could not be read shows why.
Item {
    id: tile

    // BatchScanController.tiles entry.
    required property var tileData
    signal open(string resultId)
    signal resolve(string resultId)

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    implicitHeight: 68

    MouseArea {
        anchors.fill: parent
        enabled: !tile.tileData.failed
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.open(tile.tileData.id)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: tile.tileData.thumbnail ? 10 : 22
            color: tile.tokens.surfaceMuted
            clip: true
            Image {
                id: thumb
                objectName: "thumbnail"
                anchors.fill: parent
                visible: tile.tileData.thumbnail && status === Image.Ready
                source: tile.tileData.thumbnail ? LocalFiles.fileUrl(tile.tileData.imagePath) : ""
                sourceSize.width: 88
                sourceSize.height: 88
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            // Rounds the thumbnail's corners: a ring in the list's own colour over them.
            Rectangle {
                visible: thumb.visible
                anchors.fill: parent
                anchors.margins: -3
                radius: 13
                color: "transparent"
                border.width: 3
                border.color: tile.tokens.surface
            }
            VelumoIcon {
                objectName: "badge"
                anchors.centerIn: parent
                visible: !thumb.visible
                width: 22
                height: 22
                size: 22
                name: tile.tileData.failed ? "warning" : "document"
                color: tile.tileData.failed ? tile.tokens.warning : tile.tokens.info
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.tileData.title
                font.bold: true
                font.pixelSize: 14
                color: tile.tokens.textPrimary
                elide: Text.ElideRight
            }
            Text {
                objectName: "tileSubtitle"
                Layout.fillWidth: true
                text: tile.tileData.subtitle
                font.pixelSize: 12
                color: tile.tileData.failed ? tile.tokens.warning : tile.tokens.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        MicroStatusPill {
            objectName: "tilePill"
            Layout.maximumWidth: tile.width * 0.4
            label: tile.tileData.pillLabel
            tone: tile.tileData.pillTone
            MouseArea {
                anchors.fill: parent
                enabled: tile.tileData.pillAction !== ""
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: tile.tileData.pillAction === "resolve" ? tile.resolve(tile.tileData.id)
                                                                  : tile.open(tile.tileData.id)
            }
        }
    }
}
