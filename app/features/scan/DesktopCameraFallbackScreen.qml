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

            VelumoIcon {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 52
                Layout.preferredHeight: 52
                name: "cameraOff"
                size: 52
                color: page.tokens.warning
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
                iconName: "photos"
                onClicked: page.singleImage()
            }
            ScanButton {
                objectName: "cameraFolderButton"
                Layout.fillWidth: true
                kind: "outlined"
                tone: page.tokens.info
                text: "Klasörden Toplu Okuma"
                iconName: "folder"
                onClicked: page.folder()
            }
        }
    }
}
