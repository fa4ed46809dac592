import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Store
import Velumo.App

// The scan hub until the scan screens exist: the three entries, each closing the sheet and asking the
// root to push a placeholder page with its title (the root outlives the sheet, which is destroyed).
VelumoBottomSheet {
    id: hub

    required property VelumoStore store
    signal pageRequested(string title)

    function openPage(title) {
        close()
        pageRequested(title)
    }

    contentItem: RowLayout {
        spacing: 12
        VelumoFilledButton {
            objectName: "hubCamera"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // equal shares
            text: "Kamera"
            onClicked: hub.openPage("Kamera")
        }
        VelumoFilledButton {
            objectName: "hubGallery"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // equal shares
            text: "Galeri"
            fill: hub.tokens.info
            onClicked: hub.openPage("Galeri")
        }
        VelumoOutlinedButton {
            objectName: "hubFolder"
            Layout.fillWidth: true
            Layout.preferredWidth: 1 // equal shares
            text: "Klasör"
            onClicked: hub.openPage("Klasör")
        }
    }
}
