import QtQuick
import Velumo.DesignSystem

// A small label on a tinted rounded rectangle: the text in the colour, the fill at 10 % of it.
Rectangle {
    id: chip
    property string text
    property color tint

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: 8
    color: VelumoTheme.opacity(tint, 10)

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        color: chip.tint
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
}
