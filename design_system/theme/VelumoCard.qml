import QtQuick
import Velumo.DesignSystem

// Card: `surface`, radius 20, a 1-pixel `border` outline, no elevation and no outer margin.
Rectangle {
    readonly property velumoTokens tokens: VelumoTokensX.velumo
    color: tokens.surface
    radius: 20
    border.color: tokens.border
    border.width: 1
}
