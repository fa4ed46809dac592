import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Exams

// "Yeni Cevap Anahtarı": the exam's title, form family, number of choices, answer key and, when the
// form's layout is known, its layout file. It closes with the fields as typed ({ title, key, family,
// choiceCount, layoutPath }) or with nothing; the answer-key rules that turn them into a template are
// applied by ExamsController, not here. A layout file is checked as soon as it is chosen: while the
// chosen one cannot be read, "Kaydet" stays off. Each opening starts again from the initial values.
VelumoFormDialog {
    id: dialog

    property var familyOptions: []
    property var choiceOptions: []
    property int defaultFamily
    property int defaultChoiceCount: 5

    property int family: defaultFamily
    property int choiceCount: defaultChoiceCount
    // The ExamsController that checks and asks for layout files; { path, name, problem } or null.
    property var examsController: null
    property var layoutFile: null
    readonly property string layoutPath: layoutFile && layoutFile.problem === "" ? layoutFile.path : ""

    objectName: "createTemplateDialog"
    dialogTitle: "Yeni Cevap Anahtarı"
    canSave: !layoutFile || layoutFile.problem === ""
    makeResult: function () {
        return { title: titleField.text, key: keyField.text, family: dialog.family, choiceCount: dialog.choiceCount,
                 layoutPath: dialog.layoutPath }
    }

    Connections {
        target: dialog.examsController
        function onLayoutFileChosen(description) { dialog.layoutFile = description }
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
    LayoutFileField {
        objectName: "layoutField"
        Layout.fillWidth: true
        description: dialog.layoutFile
        note: dialog.layoutFile && dialog.examsController
              ? dialog.examsController.layoutKeyNote(dialog.layoutFile.questions, keyField.text, dialog.choiceCount)
              : ""
        onPick: if (dialog.examsController) dialog.examsController.pickLayoutFile()
        onClear: dialog.layoutFile = null
    }
}
