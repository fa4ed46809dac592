import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem

// The title bar of a scan page: a back button, the title on one line (cut with an ellipsis) and the
// page's actions at the right.
Item {
    id: bar

    property string title
    property color textColor: tokens.textPrimary
    default property alias actions: actionRow.data
    signal back

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    implicitHeight: 64

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 16
        spacing: 8

        ToolButton {
            id: backButton
            objectName: "backButton"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 44
            implicitHeight: 44
            onClicked: bar.back()
            contentItem: Text {
                text: "←"
                color: bar.textColor
                font.pixelSize: 22
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 22
                color: backButton.hovered ? VelumoTheme.opacity(bar.textColor, 8) : "transparent"
            }
            ToolTip.visible: hovered
            ToolTip.text: "Geri"
        }

        Text {
            objectName: "pageTitle"
            Layout.fillWidth: true
            text: bar.title
            color: bar.textColor
            font.pixelSize: 19
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        RowLayout {
            id: actionRow
            spacing: 8
        }
    }
}
