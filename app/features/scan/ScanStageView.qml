import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.App.Views
import Velumo.Features.Scan

// The dark stage: the view switch with its hint, then the corner editor, the flat image or the read
// overlay; covered with the running step's label while the controller is busy.
Rectangle {
    id: stage

    required property SingleImageScanController controller
    property bool desktop: true

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    radius: desktop ? 16 : 14
    color: "#070D17"
    border.color: tokens.border
    border.width: 1
    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        GridLayout {
            Layout.fillWidth: true
            columns: stage.desktop ? 2 : 1
            columnSpacing: 12
            rowSpacing: 6

            VelumoPillSegmentedControl {
                id: viewSwitch
                objectName: "viewSwitch"
                Layout.alignment: stage.desktop ? Qt.AlignLeft | Qt.AlignVCenter : Qt.AlignHCenter
                compact: true
                expand: false
                segments: stage.controller.viewSegments
                selected: stage.controller.view
                onChanged: value => stage.controller.setView(value)
            }
            Text {
                objectName: "stageHint"
                Layout.fillWidth: true
                visible: text !== ""
                text: stage.controller.stageHint
                color: stage.controller.stageHintWarns ? stage.tokens.warning : stage.tokens.textMuted
                font.pixelSize: stage.desktop ? 12 : 11
                wrapMode: Text.Wrap
                maximumLineCount: stage.desktop ? 2 : 1
                elide: Text.ElideRight
                horizontalAlignment: stage.desktop ? Text.AlignLeft : Text.AlignHCenter
            }
        }

        // Views by number: 0 corners, 1 flat, 2 overlay (the controller's ScanStageMode).
        Item {
            id: area
            Layout.fillWidth: true
            Layout.fillHeight: true

            PaperCornerEditor {
                objectName: "cornerEditor"
                anchors.fill: parent
                visible: stage.controller.view === 0 && stage.controller.hasDetection
                         && stage.controller.hasCorners
                previewPath: stage.controller.previewPath
                aspect: stage.controller.previewAspect
                corners: stage.controller.corners
                editable: !stage.controller.busy
                onCornersEdited: list => stage.controller.updateCornerList(list)
            }
            Image {
                anchors.fill: parent
                visible: stage.controller.view === 0 && !stage.controller.hasDetection
                         && stage.controller.hasImage
                source: visible ? LocalFiles.fileUrl(stage.controller.imagePath) : ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            ScanZoomImage {
                objectName: "flatView"
                anchors.fill: parent
                visible: stage.controller.view === 1 && path !== ""
                path: stage.controller.flatImagePath
            }
            ScanZoomImage {
                objectName: "overlayView"
                anchors.fill: parent
                visible: stage.controller.view === 2 && path !== ""
                path: stage.controller.overlayImagePath
            }

            Rectangle {
                objectName: "busyCover"
                anchors.fill: parent
                radius: 10
                visible: stage.controller.busy
                color: Qt.rgba(0, 0, 0, 0.45)
                // The cover catches the pointer so nothing under it starts while a step runs.
                MouseArea { anchors.fill: parent; hoverEnabled: true }
                Column {
                    anchors.centerIn: parent
                    spacing: 12
                    BusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        running: parent.visible
                        palette.dark: stage.tokens.info
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: stage.controller.busyLabel
                        color: "white"
                        font.bold: true
                        font.pixelSize: 14
                    }
                }
            }
        }
    }

}
