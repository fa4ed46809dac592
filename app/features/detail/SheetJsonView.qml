import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Detail

// The sheet's JSON form, two spaces to a level, with copy and save.
ColumnLayout {
    id: view

    required property SheetDetailPresenter presenter
    required property ResultEditController editor
    readonly property string text: presenter.markJson
    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property alias textArea: area

    spacing: 10

    RowLayout {
        spacing: 8
        VelumoFilledButton {
            objectName: "copyJson"
            text: "JSON Kopyala"
            iconName: "copy"
            Accessible.name: text
            onClicked: view.editor.copyText(view.text)
        }
        VelumoOutlinedButton {
            objectName: "saveJson"
            text: "JSON Kaydet"
            iconName: "save"
            Accessible.name: text
            onClicked: view.editor.saveJson(view.text, view.presenter.studentName)
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.fillHeight: true
        radius: 12
        color: "#070D17"
        border.color: view.tokens.border
        ScrollView {
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            TextArea {
                id: area
                objectName: "jsonText"
                // Rich text only for the 1.45 line height; the copied and saved text is the plain one.
                textFormat: TextEdit.RichText
                text: "<div style='line-height:145%; white-space:pre'>"
                      + view.text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;") + "</div>"
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.NoWrap
                color: "#38BDF8"
                selectionColor: "#1E3A5F"
                font.family: Qt.fontFamilies().indexOf("Consolas") >= 0 ? "Consolas" : VelumoTheme.monoFamily
                font.pixelSize: 12
                padding: 14
                background: null
                Accessible.name: "JSON Çıktısı"
            }
        }
    }
}
