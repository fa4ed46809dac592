import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Exams

// "Yeni Cevap Anahtarı": the exam's title, form family, number of choices and answer key. It closes
// with the fields as typed ({ title, key, family, choiceCount }) or with nothing; the answer-key rules
// that turn them into a template are applied by ExamsController, not here. Each opening starts again
// from the initial values.
VelumoFormDialog {
    id: dialog

    property var familyOptions: []
    property var choiceOptions: []
    property int defaultFamily
    property int defaultChoiceCount: 5

    property int family: defaultFamily
    property int choiceCount: defaultChoiceCount

    objectName: "createTemplateDialog"
    dialogTitle: "Yeni Cevap Anahtarı"
    makeResult: function () {
        return { title: titleField.text, key: keyField.text, family: dialog.family, choiceCount: dialog.choiceCount }
    }

    VelumoTextField {
        id: titleField
        objectName: "titleField"
        Layout.fillWidth: true
        label: "Sınav Adı"
        text: "Yeni KTT Sınavı"
    }
    FieldDropdown {
        objectName: "familyField"
        Layout.fillWidth: true
        label: "Form Ailesi"
        options: dialog.familyOptions
        value: dialog.family
        onPicked: value => dialog.family = value
    }
    FieldDropdown {
        objectName: "choiceField"
        Layout.fillWidth: true
        label: "Şık Sayısı"
        options: dialog.choiceOptions
        value: dialog.choiceCount
        onPicked: value => dialog.choiceCount = value
    }
    VelumoTextField {
        id: keyField
        objectName: "keyField"
        Layout.fillWidth: true
        label: "Cevap Anahtarı (ör. ABCDE...)"
        text: "ABCDEABCDEABCDEABCDE"
        font.family: VelumoTheme.monoFamily
        inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
    }
}
