import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem

// "REST Webhook Ayarları": the address and the optional bearer token, starting from the stored ones.
// It closes with { url, token } exactly as typed (the store trims them) or with nothing; an empty
// address is accepted and clears the webhook.
VelumoFormDialog {
    id: dialog

    property string url
    property string token
    // False when the token lives only in memory for this run (no system keychain); undefined or true
    // says nothing.
    property var tokenPersistent

    objectName: "webhookDialog"
    dialogTitle: "REST Webhook Ayarları"
    makeResult: function () {
        return { url: urlField.text, token: tokenField.text }
    }

    VelumoTextField {
        id: urlField
        objectName: "urlField"
        Layout.fillWidth: true
        label: "Endpoint URL"
        // Shown once the label has floated up, so that the two never overlap.
        placeholderText: activeFocus ? "https://api.okulunuz.edu.tr/omr/webhook" : ""
        text: dialog.url
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
    }
    VelumoTextField {
        id: tokenField
        objectName: "tokenField"
        Layout.fillWidth: true
        label: "Bearer Token (Opsiyonel)"
        text: dialog.token
        echoMode: TextInput.Password
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
    }
    Text {
        objectName: "tokenMemoryNote"
        visible: dialog.tokenPersistent === false
        Layout.fillWidth: true
        text: "Sistem anahtar deposu yok: belirteç yalnızca bu çalıştırma boyunca tutulur."
        font.pixelSize: 12
        color: dialog.tokens.textMuted
        wrapMode: Text.Wrap
    }
}
