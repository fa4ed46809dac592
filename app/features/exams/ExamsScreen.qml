import QtQuick
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Exams

// Section 1: the exam templates, filtered by form family; a tap makes one the active template (every
// scan reads against it); "Yeni Anahtar" creates one from a typed answer key.
Item {
    id: screen

    required property VelumoStore store

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property real pad: width < 600 ? 16 : 28
    readonly property alias controller: controller

    ExamsController {
        id: controller
        store: screen.store
    }

    Component {
        id: createDialogComponent
        CreateTemplateDialog {
            familyOptions: controller.familyOptions
            choiceOptions: controller.choiceOptions
            defaultFamily: controller.defaultFamily
            defaultChoiceCount: controller.defaultChoiceCount
            examsController: controller
        }
    }

    // The creation dialog while it is open; a second press of "Yeni Anahtar" gives the same one.
    property var openDialog: null

    // Shows the creation dialog; a template it closes with is added (first, active); closing without
    // one changes nothing.
    function openCreateTemplateDialog() {
        if (openDialog)
            return openDialog
        let root = screen
        while (root.parent)
            root = root.parent
        const dialog = createDialogComponent.createObject(root)
        dialog.finished.connect(function (made) {
            screen.openDialog = null
            if (made)
                controller.createTemplate(made.title, made.key, made.family, made.choiceCount, made.layoutPath)
        })
        openDialog = dialog
        dialog.open()
        return dialog
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: screen.pad
            y: 24
            width: flick.width - 2 * screen.pad
            spacing: 16

            Item {
                width: parent.width
                height: Math.max(title.height, newKey.height)
                Text {
                    id: title
                    objectName: "sectionTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Sınavlar"
                    font.pixelSize: 26
                    font.weight: Font.ExtraBold
                    color: screen.tokens.textPrimary
                }
                VelumoFilledButton {
                    id: newKey
                    objectName: "newKeyButton"
                    anchors.right: parent.right
                    text: "Yeni Anahtar"
                    iconName: "add"
                    onClicked: screen.openCreateTemplateDialog()
                }
            }

            VelumoPillSegmentedControl {
                objectName: "examFilter"
                segments: controller.filters
                selected: controller.filter
                onChanged: value => controller.filter = value
            }

            Column {
                width: parent.width
                spacing: 12
                Repeater {
                    model: controller.cards
                    ExamCard {
                        required property var modelData
                        required property int index
                        objectName: "examCard" + index
                        width: column.width
                        card: modelData
                        onTapped: controller.select(modelData.templateId)
                    }
                }
            }
        }
    }
}
