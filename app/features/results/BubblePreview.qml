import QtQuick
import Velumo.DesignSystem

// The resolver's picture of one question: a low box with one circle per letter, spread evenly.
// `bubbles` holds each letter's fill, outline and letter colour; `patchBox` gives the grey-patch box
// its left-to-right gradient.
Rectangle {
    id: box
    property var bubbles: []
    property bool patchBox: false

    implicitHeight: 64
    radius: 10
    color: "#E2E8F0"
    gradient: patchBox ? patchGradient : null

    Gradient {
        id: patchGradient
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: "#CBD5E1" }
        GradientStop { position: 0.5; color: "#E2E8F0" }
        GradientStop { position: 1.0; color: "#CBD5E1" }
    }

    Repeater {
        model: box.bubbles
        Rectangle {
            required property var modelData
            required property int index
            objectName: "previewBubble" + index
            readonly property real slot: box.width / Math.max(1, box.bubbles.length)
            width: 36
            height: 36
            radius: 18
            x: slot * index + (slot - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            color: modelData.fill
            border.color: modelData.outline
            border.width: 2
            Text {
                anchors.centerIn: parent
                text: parent.modelData.letter
                color: parent.modelData.letterColor
                font.bold: true
                font.pixelSize: 14
            }
        }
    }
}
