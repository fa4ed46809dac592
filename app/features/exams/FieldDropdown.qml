import QtQuick
import QtQuick.Controls.Basic
import Velumo.DesignSystem

// A labelled drop-down in the look of VelumoTextField. `options` is a list of { value, label };
// `value` is the chosen one. Choosing emits `picked(value)`; the owner sets `value`.
ComboBox {
    id: box

    property string label
    property var options: []
    property var value
    signal picked(var value)

    readonly property velumoTokens tokens: VelumoTokensX.velumo

    model: options
    textRole: "label"
    valueRole: "value"
    // Found by hand rather than with indexOfValue(), which does not re-run when `options` arrives after
    // `value`.
    currentIndex: {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value)
                return i
        }
        return -1
    }
    font.pixelSize: 14
    onActivated: index => {
        const chosen = index >= 0 && index < options.length ? options[index].value : undefined
        // A choice of nothing is ignored.
        if (chosen !== undefined && chosen !== null)
            picked(chosen)
    }

    leftPadding: 18
    rightPadding: 40
    topPadding: 22
    bottomPadding: 8

    contentItem: Text {
        text: box.displayText
        font: box.font
        color: box.tokens.textPrimary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Text {
        x: box.width - width - 16
        y: (box.height - height) / 2
        text: "▾"
        font.pixelSize: 14
        color: box.tokens.textMuted
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 52
        radius: 12
        color: box.tokens.surfaceMuted
        border.width: box.activeFocus ? 1.5 : 1
        border.color: box.activeFocus ? box.tokens.accent : box.tokens.border
        Text {
            x: 14
            y: 6
            text: box.label
            font.pixelSize: 11
            color: box.activeFocus ? box.tokens.accent : box.tokens.textMuted
        }
    }

    delegate: ItemDelegate {
        required property var modelData
        required property int index
        width: box.width
        highlighted: box.highlightedIndex === index
        contentItem: Text {
            text: modelData.label
            font: box.font
            color: box.tokens.textPrimary
        }
        background: Rectangle {
            color: highlighted ? box.tokens.accentSoft : box.tokens.surface
        }
    }

    popup.background: Rectangle {
        color: box.tokens.surface
        border.color: box.tokens.border
        radius: 12
    }
}
