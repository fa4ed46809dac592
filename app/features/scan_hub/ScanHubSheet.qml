import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Store

// The one entry from the shell's scan button to the three ways of getting sheets in. Each button
// closes the sheet first and then asks the root to push its screen (the root outlives the sheet).
VelumoBottomSheet {
    id: hub

    required property VelumoStore store
    signal camera
    signal gallery
    signal folder

    contentItem: RowLayout {
        spacing: 12
        VelumoFilledButton {
            objectName: "hubCamera"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // equal shares
            text: "Kamera"
            onClicked: {
                hub.close()
                hub.camera()
            }
        }
        VelumoFilledButton {
            objectName: "hubGallery"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // equal shares
            text: "Galeri"
            fill: hub.tokens.info
            onClicked: {
                hub.close()
                hub.gallery()
            }
        }
        Button {
            id: folderButton
            objectName: "hubFolder"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // equal shares
            text: "Klasör"
            leftPadding: 16
            rightPadding: 16
            topPadding: 13
            bottomPadding: 13
            font.bold: true
            font.pixelSize: 14
            onClicked: {
                hub.close()
                hub.folder()
            }
            background: Rectangle {
                radius: 12
                color: folderButton.pressed ? VelumoTheme.mix(hub.tokens.surfaceMuted, hub.tokens.textPrimary, 0.08)
                                            : hub.tokens.surfaceMuted
                border.width: 1
                border.color: hub.tokens.border
            }
            contentItem: Text {
                text: folderButton.text
                font: folderButton.font
                color: hub.tokens.textPrimary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
