import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Corners

// The corners' pixel positions with the key hint (desktop), or a header that shows and hides them
// (narrow), and the warning while the corners cross.
Rectangle {
    id: footer

    required property CornerEditorState editor
    required property bool desktop
    property bool showCoordinates: false

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property color red: "#FF5252"

    implicitHeight: column.implicitHeight + 20
    color: tokens.surface

    Rectangle { visible: !footer.desktop; width: parent.width; height: 1; color: footer.tokens.border }

    ColumnLayout {
        id: column
        x: 14
        y: 10
        width: parent.width - 28
        spacing: 8

        Flow {
            Layout.fillWidth: true
            visible: footer.desktop
            spacing: 8
            Repeater {
                model: 4
                CornerChip {
                    required property int index
                    objectName: "cornerChip" + index
                    text: footer.editor.corners, footer.editor.chipLabel(index, false)
                    selected: footer.editor.selectedCorner === index
                    onTapped: footer.editor.selectedCorner = index
                }
            }
        }
        Text {
            Layout.fillWidth: true
            visible: footer.desktop
            text: "İpucu: Ok tuşları seçili köşeyi 2px, Shift+Ok 10px kaydırır · Tab sonraki köşe · Enter uygula"
            color: footer.tokens.textMuted
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "crossedWarning"
            visible: footer.desktop && !footer.editor.convex
            text: "Köşeler kesişiyor!"
            color: footer.red
            font.bold: true
            font.pixelSize: 13
        }

        Item {
            Layout.fillWidth: true
            visible: !footer.desktop
            implicitHeight: 32
            Accessible.role: Accessible.Button
            Accessible.name: footer.showCoordinates ? "Koordinatları gizle" : "Koordinatları göster"
            RowLayout {
                anchors.fill: parent
                Text {
                    objectName: "narrowHint"
                    Layout.fillWidth: true
                    text: footer.editor.convex ? "Köşeleri kağıdın 4 köşesine sürükleyin" : "Köşeler kesişiyor!"
                    color: footer.editor.convex ? footer.tokens.textMuted : footer.red
                    font.bold: !footer.editor.convex
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    text: footer.showCoordinates ? "Gizle ▼" : "Koordinatlar ▲"
                    color: footer.tokens.textMuted
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            MouseArea {
                objectName: "coordinatesToggle"
                anchors.fill: parent
                onClicked: footer.showCoordinates = !footer.showCoordinates
            }
        }
        Flow {
            Layout.fillWidth: true
            visible: !footer.desktop && opacity > 0
            opacity: footer.showCoordinates ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 160 } }
            spacing: 6
            Repeater {
                model: 4
                CornerChip {
                    required property int index
                    text: footer.editor.corners, footer.editor.chipLabel(index, true)
                    selected: footer.editor.selectedCorner === index
                    onTapped: footer.editor.selectedCorner = index
                }
            }
        }
    }
}
