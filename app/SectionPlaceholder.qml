import QtQuick
import Velumo.DesignSystem
import Velumo.Store

// Stands in for a section screen that is not built yet: its title on the page.
Item {
    id: placeholder

    required property string title
    required property VelumoStore store

    readonly property velumoTokens tokens: VelumoTokensX.velumo

    Text {
        objectName: "sectionTitle"
        x: 28
        y: 24
        text: placeholder.title
        font.pixelSize: 26
        font.weight: Font.ExtraBold
        color: placeholder.tokens.textPrimary
    }
}
