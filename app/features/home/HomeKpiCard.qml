import QtQuick
import Velumo.DesignSystem
import Velumo.Features.Home

// One figure of the dashboard: an icon tile and label, the value with a decorative sparkline at its
// right, and a sub-label in the card's colour.
VelumoCard {
    id: card

    property string icon
    property color accentColor
    property string label
    property string value
    property string subLabel
    property var sparkline: []

    implicitHeight: content.height + 32

    Column {
        id: content
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10

        Row {
            width: parent.width
            spacing: 10
            Rectangle {
                width: 30
                height: 30
                radius: 9
                color: VelumoTheme.opacity(card.accentColor, 12)
                VelumoIcon {
                    anchors.centerIn: parent
                    name: card.icon
                    size: 17
                    color: card.accentColor
                }
            }
            Text {
                objectName: "kpiLabel"
                width: parent.width - 40
                anchors.verticalCenter: parent.verticalCenter
                text: card.label
                font.pixelSize: 12
                color: card.tokens.textMuted
                elide: Text.ElideRight
            }
        }

        Item {
            width: parent.width
            height: 32
            Text {
                objectName: "kpiValue"
                width: parent.width - spark.width - 8
                height: parent.height
                text: card.value
                font.pixelSize: 26
                font.weight: Font.ExtraBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignBottom
                color: card.tokens.textPrimary
            }
            HomeSparkline {
                id: spark
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 3
                width: 56
                height: 26
                values: card.sparkline
                color: card.accentColor
            }
        }

        Text {
            objectName: "kpiSubLabel"
            width: parent.width
            text: card.subLabel
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: card.accentColor
            elide: Text.ElideRight
        }
    }
}
