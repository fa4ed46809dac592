import QtQuick
import QtQuick.Window

Window {
    width: 1360
    height: 840
    visible: true
    title: "Velumo"
    Text {
        anchors.centerIn: parent
        text: "Velumo"
        font.pixelSize: 32
    }
}
