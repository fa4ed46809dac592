import QtQuick
import Velumo.DesignSystem

// Divider: one pixel of `border`, horizontal unless `vertical` is set.
Rectangle {
    property bool vertical: false
    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: VelumoTokensX.velumo.border
}
