import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Scan

// The batch's rows with their filter and search.
Rectangle {
    id: pane

    required property BatchScanController controller
    signal open(string resultId)
    signal resolve(string resultId)

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    color: tokens.surface
    radius: 20
    border.width: 1
    border.color: tokens.border
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        anchors.bottomMargin: 4
        spacing: 10

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            spacing: 10
            VelumoPillSegmentedControl {
                objectName: "filterSwitch"
                compact: true
                expand: false
                segments: pane.controller.filterSegments
                selected: pane.controller.filter
                onChanged: value => pane.controller.filter = value
            }
            VelumoTextField {
                objectName: "searchField"
                width: Math.min(220, pane.width - 28)
                placeholderText: "Dosya / No ara..."
                leftPadding: 34
                text: pane.controller.searchText
                onTextEdited: pane.controller.searchText = text
                VelumoIcon {
                    x: 12
                    width: 16
                    height: 16
                    size: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    color: pane.tokens.textMuted
                }
            }
        }

        VelumoDivider { Layout.fillWidth: true }

        ListView {
            id: list
            objectName: "tileList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            visible: count > 0
            model: pane.controller.tileModel
            boundsBehavior: Flickable.StopAtBounds
            delegate: Column {
                id: row
                required property var tileData
                required property int index
                width: list.width
                VelumoDivider { width: parent.width; visible: row.index > 0 }
                BatchResultTile {
                    width: parent.width
                    tileData: row.tileData
                    onOpen: id => pane.open(id)
                    onResolve: id => pane.resolve(id)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: list.count === 0
            Text {
                objectName: "emptyText"
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                text: pane.controller.emptyText
                color: pane.tokens.textMuted
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }
    }
}
