import QtQuick
import Velumo.DesignSystem

// One corner's name and pixel position; the selected corner's chip is filled with the warning tint.
Rectangle {
    id: chip
    property string text
    property bool selected: false
    signal tapped

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    implicitWidth: label.implicitWidth + 20
    implicitHeight: 30
    radius: 15
    color: selected ? VelumoTheme.opacity(tokens.warning, 25) : tokens.surfaceMuted
    border.color: selected ? tokens.warning : tokens.border
    Accessible.role: Accessible.Button
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        color: chip.tokens.textPrimary
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.tapped()
    }
}
