import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Detail
import Velumo.Features.Corners
import Velumo.App.Views

// One sheet in full: images, identity, marks by section and the JSON form. The result is looked up
// by id at every store change; every edit goes through the store.
Page {
    id: screen

    required property VelumoStore store
    required property string resultId
    signal back

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property bool desktop: ResponsiveBreakpoints.isDesktop(width)
    readonly property alias presenter: presenter
    readonly property alias editor: editor
    readonly property alias snackBar: snack

    // View state shared by the panes; it survives edits and re-reads.
    property int tab: 0            // 0 mark sheet, 1 JSON
    property int imageLayer: -1    // none: the inspector picks flat or original
    property int markFilter: 0
    property int sectionIndex: 0
    property bool imagePanelOpen: true

    function handleChoiceChanged(sectionIdx, questionIndex, choiceIndex) {
        editor.setChoice(resultId, sectionIdx, questionIndex, choiceIndex)
    }
    function openIdentityEditor() {
        const dialog = identityComponent.createObject(screen, { start: presenter.identityStart })
        dialog.open()
        return dialog
    }
    function openCornerEditor() {
        const view = screen.StackView.view
        const page = cornerComponent.createObject(view || screen, {
            imagePath: presenter.imagePath, paperCorners: presenter.paperCorners
        })
        if (view)
            view.push(page)
        return page
    }
    function cornerEditorFinished(outcome) {
        if (outcome === undefined)
            return
        editor.rescan(resultId, outcome.corners)
    }

    background: Rectangle { color: screen.tokens.background }

    // The mark view takes the keys when the page shows and when its tab comes back.
    StackView.onActivated: if (tab === 0) markView.forceActiveFocus()
    onTabChanged: if (tab === 0) markView.forceActiveFocus()

    SheetDetailPresenter {
        id: presenter
        store: screen.store
        resultId: screen.resultId
    }
    ResultEditController {
        id: editor
        store: screen.store
        onRescanFinished: (id, ok, withCorners, failure) => {
            if (id !== screen.resultId)
                return
            if (ok)
                screen.imageLayer = 1
            snack.show(!ok ? failure
                           : withCorners ? "Manuel köşelerle yeniden okundu ✓" : "Otomatik algılama ile yeniden okundu ✓")
        }
        onCopied: snack.show("JSON kopyalandı ✓")
        onSaved: path => snack.show("Kaydedildi: " + path)
        onSaveFailed: message => snack.show(message)
    }
    SnackBar { id: snack }

    header: ToolBar {
        height: 64
        background: Rectangle {
            color: screen.tokens.surface
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: screen.tokens.border }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: screen.presenter.found ? (screen.desktop ? 176 : 12) : 12
            spacing: 8
            GlyphToolButton {
                objectName: "backButton"
                glyph: "←"
                font.pixelSize: 20
                Accessible.name: "Geri"
                onClicked: screen.back()
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "titleText"
                    Layout.fillWidth: true
                    text: presenter.found ? presenter.studentName : "Kağıt Detayı"
                    color: screen.tokens.textPrimary
                    font.pixelSize: 17
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "summaryText"
                    Layout.fillWidth: true
                    visible: presenter.found
                    text: presenter.summary
                    color: screen.tokens.textMuted
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            MicroStatusPill {
                objectName: "enginePill"
                visible: presenter.found
                Layout.maximumWidth: screen.width * 0.4
                label: presenter.enginePillLabel(screen.desktop)
                tone: presenter.engineRead ? PillTone.ok : PillTone.warn
            }
        }
    }

    Text {
        objectName: "notFound"
        anchors.centerIn: parent
        visible: !presenter.found
        text: "Kayıt bulunamadı"
        color: screen.tokens.textMuted
        font.pixelSize: 15
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: screen.desktop ? 20 : 10
        visible: presenter.found

        // Desktop: image and right pane side by side, 5 : 6, 20 apart.
        SheetImageInspector {
            id: inspector
            objectName: "inspector"
            parent: screen.desktop ? body : narrowImageHolder
            x: 0
            y: 0
            width: screen.desktop ? (body.width - 20) * 5 / 11 : parent.width
            height: parent.height
            presenter: presenter
            imageLayer: screen.imageLayer
            rescanning: presenter.rescanning
            onLayerRequested: value => screen.imageLayer = value
            onEditCorners: screen.openCornerEditor()
        }

        Column {
            id: narrowColumn
            visible: !screen.desktop
            width: parent.width
            spacing: 10

            Rectangle {
                id: imageCard
                width: parent.width
                height: cardHeader.height + (screen.imagePanelOpen ? narrowImageHolder.height + 10 : 0)
                radius: 16
                color: screen.tokens.surface
                border.color: screen.tokens.border
                clip: true
                Behavior on height { NumberAnimation { duration: 180 } }

                Item {
                    id: cardHeader
                    width: parent.width
                    height: 44
                    Accessible.role: Accessible.Button
                    Accessible.name: screen.imagePanelOpen ? "Form Görseli: Daralt" : "Form Görseli: Göster"
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        VelumoIcon { name: "image"; color: screen.tokens.info; size: 18 }
                        Text { Layout.fillWidth: true; text: "Form Görseli"; font.bold: true; font.pixelSize: 14; color: screen.tokens.textPrimary }
                        Text {
                            objectName: "imagePanelToggle"
                            text: screen.imagePanelOpen ? "Daralt ▲" : "Göster ▼"
                            color: screen.tokens.textMuted
                            font.pixelSize: 13
                        }
                    }
                    MouseArea {
                        objectName: "imageCardHeader"
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: screen.imagePanelOpen = !screen.imagePanelOpen
                    }
                }
                Item {
                    id: narrowImageHolder
                    x: 8
                    y: cardHeader.height
                    width: parent.width - 16
                    height: presenter.narrowImageHeight(body.height)
                    opacity: screen.imagePanelOpen ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 180 } }
                }
            }
        }

        Rectangle {
            id: rightPane
            objectName: "rightPane"
            x: screen.desktop ? inspector.width + 20 : 0
            y: screen.desktop ? 0 : imageCard.height + 10
            width: screen.desktop ? body.width - inspector.width - 20 : body.width
            height: body.height - y
            radius: 18
            color: screen.tokens.surface
            border.color: screen.tokens.border

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8

                VelumoPillSegmentedControl {
                    objectName: "tabControl"
                    Layout.fillWidth: true
                    expand: true
                    segments: [
                        { value: 0, label: "İşaret Formu", icon: "grid" },
                        { value: 1, label: "JSON Çıktısı", icon: "dataObject" }
                    ]
                    selected: screen.tab
                    onChanged: value => screen.tab = value
                }
                VelumoDivider { Layout.fillWidth: true }
                SheetIdentityStrip {
                    objectName: "identityStrip"
                    Layout.fillWidth: true
                    chips: presenter.identityChips
                    onEdit: screen.openIdentityEditor()
                }
                VelumoDivider { Layout.fillWidth: true }

                MarkSheetView {
                    id: markView
                    objectName: "markView"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: screen.tab === 0
                    focus: visible
                    model: presenter.found ? presenter.markSheet(screen.sectionIndex, screen.markFilter) : ({})
                    filter: screen.markFilter
                    onSectionRequested: index => screen.sectionIndex = index
                    onFilterRequested: value => screen.markFilter = value
                    onChoiceChanged: (sectionIdx, questionIndex, choiceIndex) =>
                                     screen.handleChoiceChanged(sectionIdx, questionIndex, choiceIndex)
                }
                SheetJsonView {
                    id: jsonView
                    objectName: "jsonView"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: screen.tab === 1
                    presenter: presenter
                    editor: editor
                }
            }
        }
    }

    Component {
        id: identityComponent
        IdentityEditorDialog {
            onSaved: edited => editor.updateIdentity(screen.resultId, edited)
            onClosed: destroy()
        }
    }
    Component {
        id: cornerComponent
        CornerAdjustScreen {
            onFinished: outcome => {
                const view = StackView.view
                if (view)
                    view.pop()
                screen.cornerEditorFinished(outcome)
                destroy()
            }
        }
    }
}
