import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Scan

// The one entry from the shell's scan button to the three ways of getting sheets in. Each button
// closes the sheet first and then asks the root to push its screen (the root outlives the sheet).
VelumoBottomSheet {
    id: hub

    required property VelumoStore store
    signal camera
    signal gallery
    signal folder
    // On a phone the three buttons share under 360 units: tighter padding keeps "Kamera" whole.
    readonly property bool narrow: width < 600

    contentItem: RowLayout {
        spacing: 12
        ScanButton {
            objectName: "hubCamera"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // equal shares
            compact: hub.narrow
            kind: "filled"
            tone: hub.tokens.accent
            iconName: "camera"
            text: "Kamera"
            onClicked: {
                hub.close()
                hub.camera()
            }
        }
        ScanButton {
            objectName: "hubGallery"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // equal shares
            compact: hub.narrow
            kind: "filled"
            tone: hub.tokens.info
            iconName: "photos"
            text: "Galeri"
            onClicked: {
                hub.close()
                hub.gallery()
            }
        }
        ScanButton {
            objectName: "hubFolder"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // equal shares
            compact: hub.narrow
            kind: "muted"
            iconName: "folder"
            iconColor: hub.tokens.info
            text: "Klasör"
            onClicked: {
                hub.close()
                hub.folder()
            }
        }
    }
}
