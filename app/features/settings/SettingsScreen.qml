import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Store
import Velumo.EngineStatus
import Velumo.Features.Settings
import Velumo.Features.Session

// Section 3: the theme, the REST webhook, the connectors, this machine's reader and the credits.
// Everything shown is the store's or this machine's; the screen keeps nothing of its own.
Item {
    id: screen

    required property VelumoStore store

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property real pad: width < 600 ? 16 : 28
    readonly property alias controller: controller

    SettingsController {
        id: controller
        store: screen.store
    }
    EngineStatus {
        id: engine
    }

    Component {
        id: webhookDialogComponent
        WebhookSettingsDialog {}
    }

    // The webhook dialog while it is open; a second press gives the same one.
    property var openDialog: null

    // Shows the webhook dialog with the stored address and token; a pair it closes with goes to the
    // store as typed, closing without one changes nothing.
    function openWebhookDialog() {
        if (openDialog)
            return openDialog
        let root = screen
        while (root.parent)
            root = root.parent
        const dialog = webhookDialogComponent.createObject(root, {
            url: screen.store.webhookUrl,
            token: screen.store.webhookToken,
            tokenPersistent: screen.store.webhookTokenPersistent
        })
        dialog.finished.connect(function (pair) {
            screen.openDialog = null
            if (pair)
                controller.saveWebhook(pair.url, pair.token)
        })
        openDialog = dialog
        dialog.open()
        return dialog
    }

    component Caption: Text {
        Layout.fillWidth: true
        Layout.topMargin: 10
        font.pixelSize: 11
        font.bold: true
        font.letterSpacing: 0.6
        font.capitalization: Font.AllUppercase
        color: screen.tokens.textMuted
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            x: screen.pad
            y: 24
            width: flick.width - 2 * screen.pad
            spacing: 12

            Text {
                objectName: "sectionTitle"
                text: "Ayarlar"
                font.pixelSize: 26
                font.weight: Font.ExtraBold
                color: screen.tokens.textPrimary
            }

            VelumoCard {
                Layout.fillWidth: true
                implicitHeight: appearance.implicitHeight + 32
                ColumnLayout {
                    id: appearance
                    x: 18
                    y: 16
                    width: parent.width - 36
                    spacing: 12
                    Caption {
                        Layout.topMargin: 0
                        text: "GÖRÜNÜM"
                    }
                    VelumoPillSegmentedControl {
                        objectName: "themeSegments"
                        segments: controller.themeSegments
                        selected: controller.themeMode
                        onChanged: value => controller.setThemeMode(value)
                    }
                }
            }

            Caption {
                text: "HARİCİ SERVİS KONEKTÖRLERİ"
            }
            SettingsRowCard {
                objectName: "webhookCard"
                Layout.fillWidth: true
                title: "REST Webhook"
                subtitles: controller.webhookWarning ? [controller.webhookSubtitle, controller.webhookWarning]
                                                     : [controller.webhookSubtitle]
                actionLabel: controller.webhookActionLabel
                onAction: screen.openWebhookDialog()
            }
            SettingsRowCard {
                objectName: "lmsCard"
                Layout.fillWidth: true
                title: "Kurumsal LMS / Pelinora"
                subtitles: ["sync_outbox · Çevrimdışı kuyruk hazır"]
                pillLabel: "Hazır ✓"
                pillTone: PillTone.info
            }

            Caption {
                text: "OTURUM"
            }
            SessionCard {
                objectName: "sessionCard"
                Layout.fillWidth: true
                store: screen.store
            }

            Caption {
                text: "MOTOR & CİHAZ"
            }
            // Says what is true of this machine: which reader reads, its processors and platform.
            SettingsRowCard {
                objectName: "engineCard"
                Layout.fillWidth: true
                title: "Arka plan işçi havuzu · " + engine.readerName
                subtitles: [engine.deviceLine, engine.summary]
                pillLabel: engine.found ? "Aktif" : "Cihaz içi"
                pillTone: engine.found ? PillTone.ok : PillTone.info
            }

            Caption {
                text: "HAKKINDA & CREDITS"
            }
            SettingsRowCard {
                objectName: "creditsCard"
                Layout.fillWidth: true
                imageSource: "qrc:/assets/images/velumo-logo.png"
                title: "Velumo · Melvoran Varozuvev"
                subtitles: ["Sürüm 1.0.6 · © 2026 Melvoran Varozuvev"]
                actionLabel: "Hakkında"
                onAction: VelumoDialogs.showVelumoAboutDialog(screen)
            }
        }
    }
}
