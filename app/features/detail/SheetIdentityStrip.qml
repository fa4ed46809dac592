import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Detail
import Velumo.App.Views

// The identity fields as chips; a chip the engine read from the form is tinted with the accent.
Item {
    id: strip

    required property var chips   // label, value, highlighted
    signal edit

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    implicitHeight: Math.max(flow.implicitHeight, editButton.implicitHeight) + 16

    Flow {
        id: flow
        x: 0
        y: 8
        width: parent.width - editButton.width - 8
        spacing: 8
        Repeater {
            model: strip.chips
            Rectangle {
                id: chip
                required property var modelData
                required property int index
                objectName: "identityChip" + index
                readonly property bool highlighted: modelData.highlighted
                width: Math.min(flow.width, line.implicitWidth + 20)
                height: 30
                radius: 10
                color: highlighted ? VelumoTheme.opacity(strip.tokens.accentSoft, 65) : strip.tokens.surfaceMuted
                border.color: highlighted ? VelumoTheme.opacity(strip.tokens.accent, 35) : strip.tokens.border
                Accessible.name: modelData.label + ": " + modelData.value
                Text {
                    id: line
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    width: parent.width - 20
                    elide: Text.ElideRight
                    textFormat: Text.StyledText
                    font.pixelSize: 13
                    color: strip.tokens.textMuted
                    text: "<span style='font-weight:600'>" + chip.modelData.label + ": </span>"
                          + "<span style='font-weight:800;color:"
                          + (chip.highlighted ? strip.tokens.accent : strip.tokens.textPrimary) + "'>"
                          + chip.modelData.value.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</span>"
                }
            }
        }
    }

    GlyphToolButton {
        id: editButton
        objectName: "editIdentity"
        anchors.right: parent.right
        anchors.verticalCenter: flow.verticalCenter
        iconName: "edit"
        Accessible.name: "Kimlik bilgilerini düzenle"
        ToolTip.visible: hovered
        ToolTip.text: "Kimlik bilgilerini düzenle"
        onClicked: strip.edit()
    }
}
