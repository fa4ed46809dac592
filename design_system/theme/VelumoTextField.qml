import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem

// Text input: filled with `surfaceMuted`, padding 14, radius 12 with a 1-pixel `border` line, or a
// 1.5-pixel `accent` line while focused. `label` floats above the text once there is text or focus.
TextField {
    id: field

    property string label
    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property bool floated: activeFocus || text.length > 0

    padding: 14
    topPadding: label !== "" ? 22 : 14
    bottomPadding: label !== "" ? 8 : 14
    font.pixelSize: 14
    color: tokens.textPrimary
    placeholderTextColor: tokens.textMuted
    selectionColor: VelumoTheme.opacity(tokens.accent, 35)
    selectedTextColor: tokens.textPrimary

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 52
        radius: 12
        color: field.tokens.surfaceMuted
        border.width: field.activeFocus ? 1.5 : 1
        border.color: field.activeFocus ? field.tokens.accent : field.tokens.border

        Text {
            visible: field.label !== ""
            text: field.label
            x: 14
            y: field.floated ? 6 : (parent.height - height) / 2
            font.pixelSize: field.floated ? 11 : 14
            color: field.activeFocus ? field.tokens.accent : field.tokens.textMuted
            Behavior on y { NumberAnimation { duration: 120 } }
        }
    }
}
