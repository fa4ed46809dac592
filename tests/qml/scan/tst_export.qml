import QtQuick
import QtTest
import Velumo.Store
import Velumo.Features.Scan
import Velumo.Testing.Scan

// The export sheet from the folder scan screen: every format written through the save dialog.
TestCase {
    id: testCase
    name: "Export"
    when: windowShown
    width: 1360
    height: 840
    visible: true

    Component {
        id: storeComponent
        VelumoStore {}
    }
    Component {
        id: dialogsComponent
        PresetDialogs {}
    }
    Component {
        id: screenComponent
        BatchFolderScanScreen {}
    }

    function test_every_format_is_saved_and_named_after_the_template() {
        const folder = ScanTestFiles.emptyFolder()
        const store = createTemporaryObject(storeComponent, testCase)
        store.selectTemplate("fizik-ktt04")
        const dialogs = createTemporaryObject(dialogsComponent, testCase, { saveFolder: folder })
        const screen = createTemporaryObject(screenComponent, testCase, {
            store: store, presetDialogs: dialogs, width: 1360, height: 840 })
        const snack = findChild(screen, "snack")
        for (const format of ["csv", "json", "dat"]) {
            const sheet = screen.openExportSheet()
            tryVerify(() => sheet.opened, 3000)
            compare(findChild(sheet.contentItem, "countPill").label, "0 Kayıt")
            mouseClick(findChild(sheet.contentItem, format + "Tile"))
            const path = folder + "/velumo_fizik-ktt04." + format
            tryVerify(() => ScanTestFiles.exists(path), 5000, path)
            tryVerify(() => !sheet.visible, 3000, "the sheet closes after the save")
            tryCompare(snack, "text", "Kaydedildi: " + path)
        }
        verify(ScanTestFiles.fileSize(folder + "/velumo_fizik-ktt04.csv") > 0)
    }

    function test_send_without_an_address_says_where_to_set_it() {
        const store = createTemporaryObject(storeComponent, testCase)
        const screen = createTemporaryObject(screenComponent, testCase, { store: store, width: 1360, height: 840 })
        const sheet = screen.openExportSheet()
        tryVerify(() => sheet.opened, 3000)
        mouseClick(findChild(sheet.contentItem, "sendButton"))
        tryVerify(() => !sheet.visible, 3000)
        tryCompare(findChild(screen, "snack"), "text", "Önce Ayarlar > REST Webhook adresini tanımlayın.")
    }
}
