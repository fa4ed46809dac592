import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Detail
import Velumo.Features.Results

// The suspect resolver: the first open strip of one sheet, its preview, one button per letter and
// "Boş". Built once when opened; any button writes the choice through the store and closes it.
// Keys: a letter chooses, Space, Delete or Backspace leaves it blank, Escape closes.
VelumoBottomSheet {
    id: sheet

    required property VelumoStore store
    required property string resultId
    required property int choiceCount
    // The strip as it stood at opening (ResultsPresenter.resolverFor).
    property var info: ({})
    readonly property bool hasStrip: info.questionIndex !== undefined
    // Set once a key (not a button) chose: the list then goes on to the next open strip.
    property bool answeredByKey: false

    function choose(choice, byKey) {
        edit.setChoice(resultId, null, info.questionIndex, choice)
        answeredByKey = byKey === true
        close()
    }

    Component.onCompleted: info = presenter.resolverFor(resultId, choiceCount)
    onOpened: keys.forceActiveFocus()

    ResultsPresenter { id: presenter; store: sheet.store }
    ResultEditController { id: edit; store: sheet.store }

    contentItem: FocusScope {
        id: keys
        implicitHeight: column.implicitHeight
        focus: true
        Keys.onPressed: event => {
            const letter = event.text.toUpperCase()
            const at = sheet.hasStrip ? sheet.info.letters.indexOf(letter) : -1
            if (at >= 0) {
                sheet.choose(at, true)
                event.accepted = true
            } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
                sheet.choose(null, true)
                event.accepted = true
            }
        }

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "resolverTitle"
                    Layout.fillWidth: true
                    text: sheet.info.title || ""
                    color: sheet.tokens.warning
                    font.bold: true
                    font.pixelSize: 17
                    elide: Text.ElideRight
                }
                MicroStatusPill {
                    label: sheet.info.kindLabel || ""
                    tone: PillTone.warn
                }
            }
            Text {
                Layout.fillWidth: true
                text: sheet.info.subtitle || ""
                color: sheet.tokens.textMuted
                font.pixelSize: 13
                elide: Text.ElideRight
            }
            Text {
                objectName: "choicesLine"
                Layout.fillWidth: true
                visible: text !== ""
                text: sheet.info.choicesLine || ""
                color: sheet.tokens.warning
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: preview.implicitHeight + 20
                radius: 12
                color: sheet.tokens.background
                border.color: sheet.tokens.border
                BubblePreview {
                    id: preview
                    objectName: "bubblePreview"
                    anchors.fill: parent
                    anchors.margins: 10
                    bubbles: sheet.info.bubbles || []
                    patchBox: sheet.info.patchBox === true
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: sheet.info.letters || []
                    Button {
                        required property string modelData
                        required property int index
                        objectName: "letter" + modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: modelData
                        Accessible.name: "Şık " + modelData
                        focusPolicy: Qt.NoFocus
                        font.bold: true
                        font.pixelSize: 15
                        contentItem: Text {
                            text: parent.text
                            font: parent.font
                            color: sheet.tokens.textPrimary
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            implicitHeight: 44
                            radius: 12
                            color: parent.down ? Qt.darker(sheet.tokens.surfaceMuted, 1.1) : sheet.tokens.surfaceMuted
                        }
                        onClicked: sheet.choose(index)
                    }
                }
                Button {
                    objectName: "blankButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Boş"
                    Accessible.name: "Boş"
                    focusPolicy: Qt.NoFocus
                    font.pixelSize: 14
                    contentItem: Text {
                        text: parent.text
                        font: parent.font
                        color: sheet.tokens.textMuted
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitHeight: 44
                        radius: 12
                        color: "transparent"
                        border.color: sheet.tokens.border
                    }
                    onClicked: sheet.choose(null)
                }
            }
        }
    }
}
