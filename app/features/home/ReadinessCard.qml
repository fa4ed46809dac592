import QtQuick
import Velumo.DesignSystem
import Velumo.Features.Home

// Reading quality: the share of clean sheets as a ring, "%75" in its centre, and a line beside it.
VelumoCard {
    id: card

    property real ratio: 1
    property string centreText
    property string line

    implicitHeight: 72 + 32

    ProgressRing {
        id: ring
        objectName: "readinessRing"
        x: 18
        y: 16
        width: 72
        height: 72
        value: card.ratio
        strokeWidth: 7
        color: card.tokens.accent
        trackColor: card.tokens.accentSoft
        Text {
            objectName: "readinessCentre"
            anchors.centerIn: parent
            text: card.centreText
            font.pixelSize: 16
            font.weight: Font.ExtraBold
            color: card.tokens.textPrimary
        }
    }

    Column {
        anchors.left: ring.right
        anchors.leftMargin: 18
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: ring.verticalCenter
        spacing: 4
        Text {
            text: "Okuma Kalitesi"
            font.pixelSize: 16
            font.bold: true
            color: card.tokens.textPrimary
        }
        Text {
            objectName: "readinessLine"
            width: parent.width
            text: card.line
            font.pixelSize: 13
            color: card.tokens.textMuted
            wrapMode: Text.Wrap
        }
    }
}
