import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Scan

// One picked photo or scan through its steps: place the corners, flatten, read. Desktop: the stage
// with a 340-unit side panel; narrower: the stage over a folding dock.
Rectangle {
    id: screen

    required property VelumoStore store
    // Open the image picker as soon as the screen has drawn (every entry that opens the screen).
    property bool pickOnOpen: false
    // Detect this file at once instead of picking ("Open with Velumo").
    property string initialPath
    // Scripted runs answer the dialogs themselves and may name the engine's folder.
    property PresetDialogs presetDialogs: null
    property string engineDir

    signal back
    signal openDetail(string resultId)

    readonly property bool desktop: ResponsiveBreakpoints.isDesktop(width)
    readonly property alias controller: controller
    readonly property velumoTokens tokens: VelumoTokensX.velumo
    color: tokens.background

    SingleImageScanController {
        id: controller
        store: screen.store
        presetDialogs: screen.presetDialogs
        engineDir: screen.engineDir
        onReadFinished: (ok, text) => {
            if (ok)
                snack.show(text)
        }
    }

    function handleRead() {
        controller.startRead()
    }

    Component.onCompleted: {
        if (initialPath !== "")
            controller.startLoad(initialPath)
        else if (pickOnOpen)
            firstFrame.armed = true
    }

    // The picker opens after the first frame, so the screen is already there behind the dialog.
    Connections {
        id: firstFrame
        property bool armed: false
        target: armed ? screen.Window.window : null
        function onFrameSwapped() {
            firstFrame.armed = false
            controller.startPick()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScanPageBar {
            Layout.fillWidth: true
            title: screen.desktop ? "Tekil Okuma · " + controller.templateTitle : "Tekil Okuma"
            onBack: screen.back()

            ScanButton {
                objectName: "otherImageButton"
                visible: controller.hasImage
                kind: "text"
                tone: screen.tokens.textPrimary
                text: screen.desktop ? "Başka Görsel" : ""
                iconName: "photos"
                enabled: !controller.busy
                onClicked: controller.startPick()
                ToolTip.visible: !screen.desktop && hovered
                ToolTip.text: "Başka Görsel Seç"
            }
        }

        EmptyScanState {
            objectName: "emptyState"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !controller.hasImage
            busy: controller.busy
            busyLabel: controller.busyLabel
            message: controller.message
            onPick: controller.startPick()
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            visible: controller.hasImage && screen.desktop
            spacing: 20

            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: screen.desktop && controller.hasImage
                sourceComponent: ScanStageView {
                    objectName: "stage"
                    controller: screen.controller
                    desktop: true
                }
            }
            ScanSidePanel {
                objectName: "sidePanel"
                Layout.preferredWidth: 340
                Layout.fillHeight: true
                controller: screen.controller
                onFlatten: controller.startFlatten()
                onRead: screen.handleRead()
                onOpenDetail: id => screen.openDetail(id)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: controller.hasImage && !screen.desktop
            spacing: 10

            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                active: !screen.desktop && controller.hasImage
                sourceComponent: ScanStageView {
                    objectName: "stage"
                    controller: screen.controller
                    desktop: false
                }
            }
            MobileScanDock {
                id: dock
                objectName: "dock"
                Layout.fillWidth: true
                controller: screen.controller
                screenHeight: screen.height
                onFlatten: controller.startFlatten()
                onRead: screen.handleRead()
                onOpenDetail: id => screen.openDetail(id)
            }
        }
    }

    SnackBar {
        id: snack
        objectName: "snack"
        spaceBelow: dock.visible ? dock.height + 12 : 24
    }
}
