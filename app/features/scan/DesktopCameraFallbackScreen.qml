import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Scan

// There is no live camera reading on the desktop: this page says so and offers the two ways that
// work, one picked photo or a whole folder.
Rectangle {
    id: page

    property string templateTitle
    signal back
    signal singleImage
    signal folder

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    // A fixed dark page in both themes, like the scan stage.
    color: "#070D17"

    ScanPageBar {
        id: bar
        width: parent.width
        title: "Kamera · " + page.templateTitle
        textColor: "white"
        onBack: page.back()
    }

    Rectangle {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: Math.min(380, page.width - 32)
        height: column.implicitHeight + 48
        radius: 20
        color: "#0E1726"
        border.width: 1.5
        border.color: page.tokens.warning

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 52
                implicitHeight: 52
                // A video camera, crossed out.
                Rectangle { x: 4; y: 15; width: 32; height: 22; radius: 5; color: "transparent"; border.width: 3; border.color: page.tokens.warning }
                Rectangle { x: 38; y: 19; width: 10; height: 14; radius: 2; color: page.tokens.warning }
                Rectangle { width: 62; height: 3.5; radius: 2; color: page.tokens.warning; anchors.centerIn: parent; rotation: 45 }
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Canlı kamera masaüstünde desteklenmiyor"
                color: "white"
                font.bold: true
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Kağıdın fotoğrafını seçerek veya toplu klasör taramasıyla gerçek OpenCV motoru üzerinden okuyabilirsiniz."
                color: page.tokens.textMuted
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            ScanButton {
                objectName: "cameraSingleButton"
                Layout.fillWidth: true
                kind: "filled"
                tone: page.tokens.accent
                text: "Galeriden Seç (Tekil Okuma)"
                onClicked: page.singleImage()
            }
            ScanButton {
                objectName: "cameraFolderButton"
                Layout.fillWidth: true
                kind: "outlined"
                tone: page.tokens.info
                text: "Klasörden Toplu Okuma"
                onClicked: page.folder()
            }
        }
    }
}
