import QtQuick
import QtTest
import Velumo.DesignSystem
import Velumo.Store
import Velumo.EngineStatus
import Velumo.Features.Settings

TestCase {
    id: testCase
    name: "SettingsScreen"
    when: windowShown
    width: 1200
    height: 900
    visible: true

    Component {
        id: storeComponent
        VelumoStore {}
    }
    Component {
        id: settingsComponent
        SettingsScreen {}
    }
    Component {
        id: engineComponent
        EngineStatus {}
    }
    Component {
        id: webhookDialogComponent
        WebhookSettingsDialog {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function createSettings() {
        const store = createTemporaryObject(storeComponent, testCase)
        const settings = createTemporaryObject(settingsComponent, testCase, { store: store, width: 1000, height: 860 })
        verify(settings)
        waitForRendering(settings)
        return settings
    }

    function storeSpy(settings) {
        return createTemporaryObject(spyComponent, testCase, { target: settings.store, signalName: "changed" })
    }

    function webhookCard(settings) {
        return findChild(settings, "webhookCard")
    }

    function openWebhookDialog(settings) {
        mouseClick(findChild(webhookCard(settings), "cardAction"))
        const dialog = settings.openDialog
        verify(dialog, "the card's button opens the dialog")
        tryCompare(dialog, "opened", true)
        return dialog
    }

    // Types into the dialog's fields and closes it with the button named `button`.
    function editAndClose(settings, url, token, button) {
        const dialog = openWebhookDialog(settings)
        findChild(dialog, "urlField").text = url
        findChild(dialog, "tokenField").text = token
        mouseClick(findChild(dialog, button))
        tryCompare(settings, "openDialog", null)
    }

    function test_webhook_dialog_data() {
        return [
            { tag: "save trims in the store", url: "  https://okul.example/omr/webhook \t", token: " gizli ",
              button: "dialogSave", storedUrl: "https://okul.example/omr/webhook", storedToken: "gizli",
              subtitle: "https://okul.example/omr/webhook", action: "Düzenle", notifications: 1 },
            { tag: "an empty address clears the card", url: "   ", token: "", button: "dialogSave",
              storedUrl: "", storedToken: "", subtitle: "POST · Bearer Token tanımlanmadı", action: "Ayarla",
              notifications: 1 },
            { tag: "cancel keeps what was stored", url: "https://baska.example", token: "yeni", button: "dialogCancel",
              storedUrl: "https://eski.example/omr/webhook", storedToken: "eski",
              subtitle: "https://eski.example/omr/webhook", action: "Düzenle", notifications: 0 }
        ]
    }
    function test_webhook_dialog(data) {
        const settings = createSettings()
        settings.store.updateWebhook("https://eski.example/omr/webhook", "eski")
        const changes = storeSpy(settings)
        editAndClose(settings, data.url, data.token, data.button)
        compare(changes.count, data.notifications)
        compare(settings.store.webhookUrl, data.storedUrl)
        compare(settings.store.webhookToken, data.storedToken)
        compare(findChild(webhookCard(settings), "cardSubtitle0").text, data.subtitle)
        compare(findChild(webhookCard(settings), "cardAction").text, data.action)
    }

    function test_dialog_starts_from_the_stored_values_with_the_token_hidden() {
        const settings = createSettings()
        compare(findChild(webhookCard(settings), "cardAction").text, "Ayarla")
        compare(findChild(webhookCard(settings), "cardSubtitle0").text, "POST · Bearer Token tanımlanmadı")
        settings.store.updateWebhook("https://okul.example/omr/webhook", "T0K3N")
        const dialog = openWebhookDialog(settings)
        compare(findChild(dialog, "dialogTitle").text, "REST Webhook Ayarları")
        compare(findChild(dialog, "urlField").text, "https://okul.example/omr/webhook")
        const token = findChild(dialog, "tokenField")
        compare(token.text, "T0K3N")
        compare(token.echoMode, TextInput.Password)
        compare(token.displayText, "•••••")
        // A store with no key store behind it keeps the token for this run only, and the note says so.
        compare(settings.store.webhookTokenPersistent, false)
        verify(findChild(dialog, "tokenMemoryNote").visible)
        keyClick(Qt.Key_Escape)
        tryCompare(settings, "openDialog", null)
        compare(settings.store.webhookToken, "T0K3N")
    }

    function test_token_memory_note_data() {
        return [
            { tag: "kept in memory only", persistent: false, shown: true },
            { tag: "kept by the keychain", persistent: true, shown: false },
            { tag: "not known", persistent: undefined, shown: false }
        ]
    }
    function test_token_memory_note(data) {
        const dialog = webhookDialogComponent.createObject(testCase, { tokenPersistent: data.persistent })
        dialog.open()
        tryCompare(dialog, "opened", true)
        const note = findChild(dialog, "tokenMemoryNote")
        compare(note.visible, data.shown)
        compare(note.text, "Sistem anahtar deposu yok: belirteç yalnızca bu çalıştırma boyunca tutulur.")
        dialog.close() // destroys itself once closed
    }

    function test_theme_segments_data() {
        return [
            { tag: "Sistem", segment: 0, mode: 2, notifications: 1 },
            { tag: "Açık (already selected)", segment: 1, mode: 0, notifications: 0 },
            { tag: "Koyu", segment: 2, mode: 1, notifications: 1 }
        ]
    }
    function test_theme_segments(data) {
        const settings = createSettings()
        const changes = storeSpy(settings)
        const control = findChild(settings, "themeSegments")
        mouseClick(findChild(control, "segment" + data.segment))
        compare(settings.store.themeMode, data.mode)
        compare(changes.count, data.notifications)
        compare(control.selected, data.mode)
    }

    function test_engine_card_says_what_this_machine_reads_with() {
        const settings = createSettings()
        const engine = createTemporaryObject(engineComponent, testCase)
        const card = findChild(settings, "engineCard")
        compare(findChild(card, "cardTitle").text, "Arka plan işçi havuzu · " + engine.readerName)
        const device = findChild(card, "cardSubtitle0").text
        verify(/^\d+ mantıksal çekirdek · \S/.test(device), device)
        verify(device.indexOf(engine.platform) > 0, device)
        compare(findChild(card, "cardSubtitle1").text, engine.summary)
        compare(findChild(card, "cardPill").label, engine.found ? "Aktif" : "Cihaz içi")
        compare(findChild(card, "cardPill").tone, engine.found ? PillTone.ok : PillTone.info)
    }
}
