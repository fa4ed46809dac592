import QtQuick
import Velumo.DesignSystem
import Velumo.App

// The brand header of narrow layouts: the logo with the version under it, then "VELUMO".
Item {
    id: header

    readonly property velumoTokens tokens: VelumoTokensX.velumo

    implicitHeight: 64
    height: implicitHeight

    Row {
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Column {
            spacing: 1
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28
                height: 28
                source: "qrc:/assets/images/velumo-logo.png"
                sourceSize: Qt.size(56, 56)
                smooth: true
                mipmap: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: ShellInfo.version
                font.pixelSize: 9
                font.bold: true
                color: header.tokens.textMuted
            }
        }

        Text {
            objectName: "compactBrand"
            anchors.verticalCenter: parent.verticalCenter
            text: "VELUMO"
            font.pixelSize: 16
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.8
            color: header.tokens.textPrimary
        }
    }
}
