import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem

// The exam's form layout file, in the look of the dialog's other fields: the chosen file's name (or
// that none is chosen), "Dosya Seç" to choose one and "Kaldır" to go without; under it, in the
// warning colour, why the chosen file cannot be used. `description` is { path, name, problem } as
// ExamsController describes a file (null: none chosen); `note` a warning about a readable one (shown
// in the muted colour; it does not stop saving). Pressing the buttons emits `pick()` and `clear()`;
// the owner sets `description`.
ColumnLayout {
    id: field

    property var description: null
    property string note
    signal pick()
    signal clear()

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property bool chosen: description !== null && description !== undefined && description.path !== ""
    readonly property string problem: chosen ? description.problem : ""

    spacing: 6

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: row.implicitHeight + 30
        radius: 12
        color: field.tokens.surfaceMuted
        border.width: 1
        border.color: field.problem !== "" ? field.tokens.warning : field.tokens.border

        Text {
            x: 14
            y: 6
            text: "Form Düzeni (isteğe bağlı, .json)"
            font.pixelSize: 11
            color: field.tokens.textMuted
        }

        // Name and buttons side by side where there is room; on a phone the buttons go under the
        // name, so that the name is not cut down to a few letters.
        GridLayout {
            id: row
            readonly property bool wide: field.width >= 420
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 18
            anchors.rightMargin: 8
            anchors.bottomMargin: 6
            columns: wide ? 2 : 1
            columnSpacing: 8
            rowSpacing: 4

            Text {
                objectName: "layoutFileName"
                Layout.fillWidth: true
                Layout.topMargin: row.wide ? 0 : 4
                text: field.chosen ? field.description.name : "Seçilmedi: form düzeni kağıttan bulunur"
                font.pixelSize: 14
                font.family: field.chosen ? VelumoTheme.monoFamily : font.family
                color: field.chosen ? field.tokens.textPrimary : field.tokens.textMuted
                elide: Text.ElideMiddle
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                VelumoOutlinedButton {
                    objectName: "layoutClear"
                    visible: field.chosen
                    text: "Kaldır"
                    iconName: "close"
                    topPadding: 8
                    bottomPadding: 8
                    onClicked: field.clear()
                }
                VelumoOutlinedButton {
                    objectName: "layoutPick"
                    text: field.chosen ? "Değiştir" : "Dosya Seç"
                    iconName: "folder"
                    topPadding: 8
                    bottomPadding: 8
                    onClicked: field.pick()
                }
            }
        }
    }

    Text {
        objectName: "layoutProblem"
        Layout.fillWidth: true
        visible: field.problem !== ""
        text: field.problem
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: field.tokens.warning
    }
    Text {
        objectName: "layoutNote"
        Layout.fillWidth: true
        visible: field.problem === "" && field.chosen && field.note !== ""
        text: field.note
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: field.tokens.textMuted
    }
}
