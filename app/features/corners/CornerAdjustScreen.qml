import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Corners
import Velumo.App.Views

// The full-screen corner editor. It changes nothing itself: it finishes with { corners: [8 numbers] }
// (Apply), { corners: null } ("Otomatik Algıla", read with automatic detection) or undefined (closed).
Page {
    id: screen

    required property string imagePath
    property var paperCorners: null
    signal finished(var outcome)

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property bool desktop: ResponsiveBreakpoints.isDesktop(width)
    readonly property alias editor: editor
    readonly property alias canvas: canvas
    readonly property alias snackBar: snack

    function apply() { editor.apply() }
    function autoDetect() { finished({ corners: null }) }
    function close() { finished(undefined) }

    background: Rectangle { color: "#05080F" }

    CornerEditorState {
        id: editor
        initialCorners: screen.paperCorners
        onApplied: corners => screen.finished({ corners: corners })
        onRefused: snack.show("Köşeler kesişiyor. Lütfen dörtgeni düzeltin.", 4000)
    }
    SnackBar { id: snack }

    // The image's pixel size, read once from its header; a file that is no image leaves it unknown.
    Component.onCompleted: editor.readImageSize(imagePath)

    header: ToolBar {
        height: screen.desktop ? 68 : 56
        background: Rectangle { color: screen.tokens.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 6
            GlyphToolButton {
                objectName: "closeButton"
                glyph: "✕"
                Accessible.name: "Kapat"
                onClicked: screen.close()
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { Layout.fillWidth: true; text: "Köşeleri Düzelt"; font.bold: true; font.pixelSize: 17; color: screen.tokens.textPrimary; elide: Text.ElideRight }
                Text {
                    Layout.fillWidth: true
                    visible: screen.desktop
                    text: "Köşe noktalarını kağıdın 4 köşesine sürükleyin"
                    font.pixelSize: 12
                    color: screen.tokens.textMuted
                    elide: Text.ElideRight
                }
            }
            Repeater {
                model: screen.desktop ? actions : []
                GlyphToolButton {
                    required property var modelData
                    objectName: modelData.name
                    iconName: modelData.icon
                    label: modelData.label
                    implicitWidth: contentItem.implicitWidth + 24
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    cornerRadius: 12
                    Accessible.name: modelData.label
                    onClicked: modelData.run()
                }
            }
            GlyphToolButton {
                id: menuButton
                objectName: "optionsMenuButton"
                visible: !screen.desktop
                glyph: "⋮"
                font.pixelSize: 20
                Accessible.name: "Köşe Seçenekleri"
                ToolTip.visible: hovered
                ToolTip.text: "Köşe Seçenekleri"
                onClicked: menu.open()
                Menu {
                    id: menu
                    y: menuButton.height
                    Repeater {
                        model: [actions[2], actions[1], actions[0]]
                        MenuItem {
                            id: item
                            required property var modelData
                            objectName: "menu" + modelData.name
                            text: modelData.label
                            onTriggered: modelData.run()
                            contentItem: Row {
                                spacing: 10
                                VelumoIcon { name: item.modelData.icon; size: 18; color: screen.tokens.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                                Text { text: item.text; color: screen.tokens.textPrimary; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                            }
                            background: Rectangle { color: item.highlighted ? screen.tokens.surfaceMuted : screen.tokens.surface }
                        }
                    }
                }
            }
            VelumoFilledButton {
                objectName: "applyButton"
                text: screen.desktop ? "Uygula ve Yeniden Oku" : "Uygula"
                iconName: screen.desktop ? "refresh" : "check"
                enabled: editor.hasImageSize
                Accessible.name: text
                topPadding: 10
                bottomPadding: 10
                onClicked: screen.apply()
            }
        }
    }

    readonly property var actions: [
        { name: "undoButton", label: "Geri Al", icon: "undo", run: () => editor.undo() },
        { name: "fullPageButton", label: "Tam Sayfa", icon: "fullPage", run: () => editor.fullPage() },
        { name: "autoButton", label: "Otomatik Algıla", icon: "autoDetect", run: () => screen.autoDetect() }
    ]

    BusyIndicator {
        anchors.centerIn: parent
        visible: !editor.hasImageSize
        running: visible
    }

    FocusScope {
        id: body
        objectName: "editorBody"
        anchors.fill: parent
        visible: editor.hasImageSize
        focus: true
        // The body takes the keys as soon as it shows (it is hidden until the image size is known).
        onVisibleChanged: if (visible) forceActiveFocus()
        Component.onCompleted: forceActiveFocus()
        Keys.onPressed: event => { event.accepted = editor.handleKey(event.key, event.modifiers) }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                CornerAdjustCanvas {
                    id: canvas
                    objectName: "cornerCanvas"
                    anchors.fill: parent
                    anchors.margins: screen.desktop ? 24 : 10
                    editor: editor
                    imagePath: screen.imagePath
                }
            }
            CornerAdjustFooter {
                objectName: "cornerFooter"
                Layout.fillWidth: true
                editor: editor
                desktop: screen.desktop
            }
        }
    }
}
