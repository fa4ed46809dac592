import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Scan

// Before an image is chosen: what the screen does and the button that opens the picker.
Item {
    id: empty

    property bool busy: false
    property string busyLabel
    property string message
    signal pick

    readonly property velumoTokens tokens: VelumoTokensX.velumo

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(380, empty.width - 32)
        height: column.implicitHeight + 48
        radius: 20
        color: empty.tokens.surface
        border.width: 1
        border.color: VelumoTheme.opacity(empty.tokens.accent, 50)

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12

            VelumoIcon {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 56
                Layout.preferredHeight: 56
                name: "photos"
                size: 56
                color: empty.tokens.info
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Galeriden Optik Form Seç"
                font.pixelSize: 18
                font.weight: Font.ExtraBold
                color: empty.tokens.textPrimary
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Kağıt otomatik algılanır, köşeleri düzeltip düzleştirebilir ve ardından okutabilirsiniz."
                font.pixelSize: 13
                color: empty.tokens.textMuted
                wrapMode: Text.Wrap
            }
            ScanButton {
                objectName: "pickButton"
                Layout.fillWidth: true
                kind: "filled"
                tone: empty.tokens.accent
                text: empty.busy ? empty.busyLabel : "Görsel Seç"
                iconName: "search"
                busyIndicator: empty.busy
                enabled: !empty.busy
                onClicked: empty.pick()
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "JPG · PNG · WEBP · TIFF · BMP"
                font.pixelSize: 11
                color: empty.tokens.textMuted
            }
            Text {
                objectName: "emptyMessage"
                Layout.fillWidth: true
                visible: empty.message !== ""
                horizontalAlignment: Text.AlignHCenter
                text: empty.message
                font.pixelSize: 12
                color: empty.tokens.warning
                wrapMode: Text.Wrap
            }
        }
    }
}
