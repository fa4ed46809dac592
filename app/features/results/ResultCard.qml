import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Results

// One result of the list: booklet badge, name with its chips, and the trailing status pill. A tap
// outside the pill opens the sheet; the pill of an open strip opens the resolver.
Rectangle {
    id: card

    required property var card
    property bool current: false
    signal open
    signal resolve

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    // Narrow cards put the status under the chips instead of beside them.
    readonly property bool narrow: width < 520
    readonly property color bookletColor: roleColor(card.card.bookletRole)

    function roleColor(role) {
        switch (role) {
        case "accent": return tokens.accent
        case "info": return tokens.info
        case "warning": return tokens.warning
        case "success": return tokens.success
        }
        return tokens.textMuted
    }

    implicitHeight: Math.max(64, content.implicitHeight + 24)
    radius: 16
    color: tokens.surface
    border.color: current ? tokens.accent : tokens.border
    border.width: current ? 2 : 1
    Accessible.role: Accessible.Button
    Accessible.name: card.card.studentName + ", " + card.card.statusLabel

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.open()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 12
            color: VelumoTheme.opacity(card.bookletColor, 12)
            border.color: VelumoTheme.opacity(card.bookletColor, 25)
            Text {
                anchors.centerIn: parent
                text: card.card.badgeText
                color: card.bookletColor
                font.pixelSize: 18
                font.weight: Font.ExtraBold
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Text {
                Layout.fillWidth: true
                text: card.card.studentName
                color: card.tokens.textPrimary
                font.bold: true
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                MetaChip {
                    visible: card.card.studentNumber !== ""
                    text: "No: " + card.card.studentNumber
                    tint: card.tokens.textMuted
                }
                MetaChip { text: "Kitapçık " + card.card.booklet; tint: card.bookletColor }
                MetaChip { text: card.card.markedCount + " İşaretli"; tint: card.tokens.success }
                MetaChip { text: card.card.emptyCount + " Boş"; tint: card.tokens.textMuted }
                Rectangle {
                    objectName: "answersBox"
                    visible: card.card.answersBox !== ""
                    implicitWidth: answers.implicitWidth + 14
                    implicitHeight: answers.implicitHeight + 6
                    radius: 8
                    color: VelumoTheme.opacity(card.tokens.textMuted, 8)
                    Text {
                        id: answers
                        anchors.centerIn: parent
                        text: card.card.answersBox
                        color: card.tokens.textPrimary
                        font.family: VelumoTheme.monoFamily
                        font.pixelSize: 12
                    }
                }
                Loader {
                    active: card.narrow
                    visible: active
                    width: Math.min(implicitWidth, parent.width)
                    sourceComponent: pillComponent
                }
            }
        }

        Loader {
            active: !card.narrow
            visible: active
            Layout.maximumWidth: card.width * 0.45
            sourceComponent: pillComponent
        }
    }

    Component {
        id: pillComponent
        MicroStatusPill {
            id: pill
            objectName: "statusPill"
            label: card.card.statusLabel
            tone: card.card.statusWarn ? PillTone.warn : PillTone.ok
            MouseArea {
                anchors.fill: parent
                enabled: card.card.opensResolver
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: card.resolve()
            }
        }
    }
}
