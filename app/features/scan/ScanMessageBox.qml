import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem

// A warning or error of the last step: a warning mark and the sentence on `warning` at 12 %.
Rectangle {
    id: box

    property string message
    property real fontSize: 13
    readonly property velumoTokens tokens: VelumoTokensX.velumo

    visible: message !== ""
    radius: 14
    color: VelumoTheme.opacity(tokens.warning, 12)
    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10
        Text {
            Layout.alignment: Qt.AlignTop
            text: "⚠"
            color: box.tokens.warning
            font.pixelSize: 16
        }
        Text {
            objectName: "messageText"
            Layout.fillWidth: true
            text: box.message
            color: box.tokens.textPrimary
            font.pixelSize: box.fontSize
            wrapMode: Text.Wrap
        }
    }
}
