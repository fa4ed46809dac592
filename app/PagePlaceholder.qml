import QtQuick
import Velumo.DesignSystem

// A full page pushed over the shell, standing in for a screen that is not built yet.
Rectangle {
    id: page

    property string title
    signal back

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    color: tokens.background

    VelumoOutlinedButton {
        objectName: "backButton"
        x: 24
        y: 16
        text: "Geri"
        onClicked: page.back()
    }

    Text {
        objectName: "pageTitle"
        x: 28
        y: 80
        text: page.title
        font.pixelSize: 26
        font.weight: Font.ExtraBold
        color: page.tokens.textPrimary
    }
}
