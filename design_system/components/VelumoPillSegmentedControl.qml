import QtQuick
import Velumo.DesignSystem

// A rounded segmented switch. `segments` is a list of { value, label, icon (optional VelumoIcon name),
// enabled (default true) }. The control never changes `selected` itself: it emits `changed(value)` and
// its owner sets `selected`.
Item {
    id: control

    property var segments: []
    property var selected
    property bool expand: false
    property bool compact: false

    signal changed(var value)

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property bool dark: VelumoTokensX.dark
    readonly property real padding: compact ? 3 : 4
    readonly property real gap: compact ? 2 : 4

    implicitWidth: row.implicitWidth + 2 * padding
    implicitHeight: row.implicitHeight + 2 * padding

    // Light theme only: a soft shadow (0x0D0B1B3A, 0 × 3, blur 12), approximated by stacked tints.
    Repeater {
        model: control.dark ? 0 : 4
        Rectangle {
            required property int index
            x: -index * 1.5
            y: 3 - index * 1.5 + 1.5
            width: control.width + index * 3
            height: control.height + index * 3
            radius: height / 2
            color: Qt.rgba(0x0B / 255, 0x1B / 255, 0x3A / 255, 0.05 / 4 * (4 - index) / 2)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.tokens.surface
        border.color: control.tokens.border
        border.width: 1
    }

    Row {
        id: row
        x: control.padding
        y: control.padding
        spacing: control.gap

        Repeater {
            id: repeater
            model: control.segments

            delegate: Rectangle {
                id: segment

                required property var modelData
                required property int index

                readonly property bool isSelected: modelData.value === control.selected
                readonly property bool isEnabled: modelData.enabled !== false
                readonly property bool reacts: VelumoSegmentRules.reactsToTap(isSelected, isEnabled)
                readonly property color contentColor: VelumoSegmentRules.contentColor(control.tokens, control.dark,
                                                                                      isSelected, isEnabled)
                readonly property real hPad: control.compact ? 12 : 18
                readonly property real vPad: control.compact ? 7 : 9

                readonly property real iconPart: icon.visible ? icon.size + 6 : 0

                objectName: "segment" + index
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checked: isSelected
                Accessible.onPressAction: if (reacts) control.changed(modelData.value)
                implicitWidth: iconPart + label.implicitWidth + 2 * hPad
                implicitHeight: Math.max(label.implicitHeight, icon.visible ? icon.size : 0) + 2 * vPad
                width: control.expand ? VelumoSegmentRules.expandedWidth(control.width - 2 * control.padding,
                                                                         repeater.count, control.gap)
                                      : implicitWidth
                height: implicitHeight
                radius: height / 2
                color: isSelected ? control.tokens.accentSoft : "transparent"

                Behavior on color {
                    ColorAnimation {
                        duration: 180
                        easing.type: Easing.OutCubic
                    }
                }

                // Hover tint on unselected segments; a short accent flash stands in for the tap ripple.
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    visible: segment.reacts && (mouse.containsMouse || mouse.pressed)
                    color: VelumoTheme.opacity(control.tokens.accent, mouse.pressed ? 10 : 5)
                }

                Row {
                    anchors.centerIn: parent

                    VelumoIcon {
                        id: icon
                        visible: !!segment.modelData.icon
                        name: segment.modelData.icon || ""
                        size: control.compact ? 15 : 16
                        color: segment.contentColor
                        anchors.verticalCenter: parent.verticalCenter
                    }

                    Item {
                        width: icon.visible ? 6 : 0
                        height: 1
                    }

                    Text {
                        id: label
                        text: segment.modelData.label
                        color: segment.contentColor
                        // Half-pixel sizes: pixelSize is whole pixels only; 0.75 pt is one logical pixel.
                        font.pointSize: (control.compact ? 12.5 : 13.5) * 0.75
                        font.weight: segment.isSelected ? Font.Bold : Font.Medium
                        maximumLineCount: 1
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        width: Math.max(0, Math.min(implicitWidth, segment.width - 2 * segment.hPad - segment.iconPart))
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }

                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: segment.reacts ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: {
                        if (segment.reacts)
                            control.changed(segment.modelData.value)
                    }
                }
            }
        }
    }
}
