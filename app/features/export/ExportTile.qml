import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem

// One export format: its badge in the tone colour, title and file extension; the whole tile taps.
Rectangle {
    id: tile

    property string badge
    property string title
    property string subtitle
    property color tone
    signal tapped

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    implicitHeight: 64
    radius: 14
    color: area.pressed ? VelumoTheme.mix(tokens.surfaceMuted, tone, 0.12) : tokens.surfaceMuted
    border.width: 1
    border.color: tokens.border

    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: 10
            color: VelumoTheme.opacity(tile.tone, 16)
            Text {
                anchors.centerIn: parent
                text: tile.badge
                color: tile.tone
                font.weight: Font.ExtraBold
                font.pixelSize: 11
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: tile.title
                font.bold: true
                font.pixelSize: 13
                color: tile.tokens.textPrimary
                elide: Text.ElideRight
            }
            Text {
                text: tile.subtitle
                font.pixelSize: 11
                color: tile.tokens.textMuted
            }
        }
    }
}
