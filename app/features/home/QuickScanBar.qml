import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem

// The three ways to scan, as equal tiles 10 units apart: the camera, one image from the gallery, a
// whole folder.
VelumoCard {
    id: bar

    // "camera", "gallery" or "folder".
    signal scanRequested(string kind)

    implicitHeight: row.implicitHeight + 28

    component QuickScanButton: Rectangle {
        id: button
        required property string kind
        required property string label
        required property string iconName
        property color fill
        property color textColor: "white"
        property color iconColor: textColor
        property bool outlined: false

        objectName: "quickScan_" + kind
        Layout.fillWidth: true
        Layout.preferredWidth: 1 // equal shares
        implicitHeight: 76
        radius: 14
        color: fill
        border.width: outlined ? 1 : 0
        border.color: bar.tokens.border
        Accessible.role: Accessible.Button
        Accessible.name: label

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.outlined ? bar.tokens.textPrimary : "white"
            opacity: mouse.pressed ? 0.14 : mouse.containsMouse ? 0.07 : 0
        }
        Column {
            anchors.centerIn: parent
            spacing: 6
            VelumoIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: button.iconName
                size: 20
                color: button.iconColor
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: button.label
                font.pixelSize: 13
                font.bold: true
                color: button.textColor
            }
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: bar.scanRequested(button.kind)
        }
    }

    RowLayout {
        id: row
        x: 14
        y: 14
        width: bar.width - 28
        spacing: 10
        QuickScanButton {
            kind: "camera"
            label: "Kamera"
            iconName: "camera"
            fill: bar.tokens.accent
        }
        QuickScanButton {
            kind: "gallery"
            label: "Galeri"
            iconName: "image"
            fill: bar.tokens.info
        }
        QuickScanButton {
            kind: "folder"
            label: "Klasör"
            iconName: "folder"
            fill: bar.tokens.surfaceMuted
            outlined: true
            textColor: bar.tokens.textPrimary
            iconColor: bar.tokens.info
        }
    }
}
