import QtQuick
import Velumo.DesignSystem

// A small fully rounded status pill: a 6 × 6 dot and a one-line label in the tone colour, on the tone
// colour at 12 % opacity.
Rectangle {
    id: pill

    property string label
    property int tone: PillTone.info

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property color toneColor: PillTone.color(tokens, tone)

    // From the label's own width, so that a narrower pill cuts the label instead of looping its layout.
    implicitWidth: 20 + dot.width + content.spacing + labelText.implicitWidth
    implicitHeight: Math.max(dot.height, labelText.implicitHeight) + 8
    radius: height / 2
    color: PillTone.background(tokens, tone)

    Row {
        id: content
        x: 10
        y: 4
        spacing: 6

        Rectangle {
            id: dot
            width: 6
            height: 6
            radius: 3
            color: pill.toneColor
            anchors.verticalCenter: parent.verticalCenter
        }

        Text {
            id: labelText
            text: pill.label
            color: pill.toneColor
            font.pixelSize: 11
            font.bold: true
            maximumLineCount: 1
            elide: Text.ElideRight
            // Cut with an ellipsis only when the pill is given less room than its content needs.
            width: Math.max(0, Math.min(implicitWidth, pill.width - 20 - dot.width - content.spacing))
        }
    }
}
