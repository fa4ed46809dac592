import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem

// A dialog that edits a few fields: its title, the fields (the children, in a scrolling column) and
// "İptal" / "Kaydet". It closes with a result or with nothing, exactly once: `finished(result)` gives
// what `makeResult()` built when "Kaydet" was pressed, and null for "İptal", Escape or a press
// outside. Owners create it, connect `finished`, open it; it destroys itself once closed.
VelumoDialog {
    id: dialog

    property string dialogTitle
    // Called on "Kaydet"; the value `finished` then carries.
    property var makeResult: function () { return {} }
    // False while a field holds something that cannot be saved (the field says why).
    property bool canSave: true
    default property alias fields: fieldColumn.data
    signal finished(var result)

    property var _result: null

    width: parent ? Math.min(460, parent.width - 32) : 460

    function save() {
        if (!canSave)
            return
        _result = makeResult()
        close()
    }

    onClosed: {
        const result = _result
        _result = null
        finished(result)
        destroy()
    }

    contentItem: ColumnLayout {
        spacing: 18

        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            text: dialog.dialogTitle
            font.pixelSize: 19
            font.weight: Font.ExtraBold
            color: dialog.tokens.textPrimary
            wrapMode: Text.Wrap
        }

        Flickable {
            id: flick
            Layout.fillWidth: true
            // At most what the window leaves, so that the actions stay on screen.
            Layout.preferredHeight: Math.min(fieldColumn.implicitHeight,
                                             dialog.parent ? dialog.parent.height - 220 : fieldColumn.implicitHeight)
            contentHeight: fieldColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ColumnLayout {
                id: fieldColumn
                width: flick.width
                spacing: 14
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10
            VelumoOutlinedButton {
                objectName: "dialogCancel"
                text: "İptal"
                onClicked: dialog.close()
            }
            VelumoFilledButton {
                objectName: "dialogSave"
                text: "Kaydet"
                enabled: dialog.canSave
                opacity: enabled ? 1 : 0.45
                onClicked: dialog.save()
            }
        }
    }
}
