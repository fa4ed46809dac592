import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Detail

// Four free-text fields for the sheet's identity. "Kaydet" hands back the edited identity (trimmed,
// booklet upper-cased); "Vazgeç", Escape or a press outside hand back nothing.
VelumoDialog {
    id: dialog

    // studentNumber, studentName, booklet, tcKimlikNo as the editor opens with them.
    required property var start
    signal saved(var edited)

    readonly property alias numberField: noField
    readonly property alias nameField: nameField
    readonly property alias bookletField: bookletField
    readonly property alias tcField: tcField

    function save() {
        saved(rules.editedIdentity(noField.text, nameField.text, bookletField.text, tcField.text))
        close()
    }

    title: "Kimlik Bilgilerini Düzenle"
    header: Text {
        text: dialog.title
        padding: 24
        bottomPadding: 0
        color: dialog.tokens.textPrimary
        font.pixelSize: 18
        font.bold: true
    }
    onOpened: noField.forceActiveFocus()

    ResultEditController { id: rules }

    contentItem: ColumnLayout {
        implicitWidth: 380
        spacing: 12
        VelumoTextField { id: noField; objectName: "numberField"; Layout.fillWidth: true; label: "Öğrenci No"; text: dialog.start.studentNumber; Accessible.name: label; onAccepted: dialog.save() }
        VelumoTextField { id: nameField; objectName: "nameField"; Layout.fillWidth: true; label: "Ad Soyad"; text: dialog.start.studentName; Accessible.name: label; onAccepted: dialog.save() }
        VelumoTextField { id: bookletField; objectName: "bookletField"; Layout.fillWidth: true; label: "Kitapçık Türü (A / B / C / D / E)"; text: dialog.start.booklet; Accessible.name: label; onAccepted: dialog.save() }
        VelumoTextField { id: tcField; objectName: "tcField"; Layout.fillWidth: true; label: "T.C. Kimlik No (Opsiyonel)"; text: dialog.start.tcKimlikNo; Accessible.name: label; onAccepted: dialog.save() }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "cancelButton"
                text: "Vazgeç"
                flat: true
                Accessible.name: text
                onClicked: dialog.close()
                contentItem: Text { text: parent.text; color: dialog.tokens.textMuted; font.pixelSize: 14; font.weight: Font.DemiBold }
                background: Item { implicitWidth: 80; implicitHeight: 40 }
            }
            VelumoFilledButton {
                objectName: "saveButton"
                text: "Kaydet"
                Accessible.name: text
                onClicked: dialog.save()
            }
        }
    }
}
