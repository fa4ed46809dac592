import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Session

// "Ayarlar" card of the kept session: how many results are kept and where, and the button that
// empties the session (results with their images; the templates stay) after a confirmation.
VelumoCard {
    id: card

    required property VelumoStore store
    readonly property alias controller: controller
    readonly property alias confirmDialog: confirm

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 40

    SessionCardController {
        id: controller
        store: card.store
    }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 8

        Text {
            text: "Oturum"
            font.pixelSize: 16
            font.bold: true
            color: card.tokens.textPrimary
        }
        Text {
            objectName: "sessionSummary"
            Layout.fillWidth: true
            text: controller.summary
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: card.tokens.textMuted
        }
        Text {
            objectName: "sessionLocation"
            Layout.fillWidth: true
            visible: controller.location !== ""
            text: controller.location
            elide: Text.ElideMiddle
            font.family: VelumoTheme.monoFamily
            font.pixelSize: 11
            color: card.tokens.textMuted
        }
        VelumoOutlinedButton {
            objectName: "sessionClearButton"
            Layout.topMargin: 6
            text: "Oturumu Boşalt"
            enabled: controller.canClear
            onClicked: confirm.open()
        }
    }

    SnackBar {
        id: done
    }

    VelumoDialog {
        id: confirm
        objectName: "sessionClearDialog"
        width: Math.min(420, (card.Window.window ? card.Window.window.width : 452) - 32)

        contentItem: ColumnLayout {
            spacing: 14
            Text {
                text: "Oturum boşaltılsın mı?"
                font.pixelSize: 18
                font.bold: true
                color: confirm.tokens.textPrimary
            }
            Text {
                objectName: "sessionClearQuestion"
                Layout.fillWidth: true
                Layout.preferredWidth: 360
                text: controller.confirmation
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: confirm.tokens.textMuted
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 10
                VelumoOutlinedButton {
                    objectName: "sessionClearCancel"
                    text: "Vazgeç"
                    onClicked: confirm.close()
                }
                VelumoFilledButton {
                    objectName: "sessionClearConfirm"
                    text: "Boşalt"
                    onClicked: {
                        confirm.close()
                        const message = controller.clear()
                        if (message !== "")
                            done.show(message)
                    }
                }
            }
        }
    }
}
