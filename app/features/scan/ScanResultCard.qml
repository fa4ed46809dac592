import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Scan

// The figures of one read: marks, blanks, correct and net; each section's answers; the open suspects;
// and the way to the sheet's detail.
VelumoCard {
    id: card

    // SingleImageScanController.liveResultCard.
    property var result: ({})
    signal open(string resultId)

    implicitHeight: content.implicitHeight + 32

    ColumnLayout {
        id: content
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10

        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(headerText.implicitHeight, msPill.implicitHeight)
            Text {
                id: headerText
                anchors.left: parent.left
                anchors.right: msPill.left
                anchors.verticalCenter: parent.verticalCenter
                text: "Okuma Sonucu"
                font.weight: Font.ExtraBold
                font.pixelSize: 15
                color: card.tokens.textPrimary
                elide: Text.ElideRight
            }
            MicroStatusPill {
                id: msPill
                objectName: "msPill"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                label: card.result.msLabel || ""
                tone: PillTone.ok
            }
        }

        Row {
            id: figures
            Layout.fillWidth: true
            Repeater {
                model: [
                    { label: "İşaretli", key: "marked", color: card.tokens.info },
                    { label: "Boş", key: "empty", color: card.tokens.textMuted },
                    { label: "Doğru", key: "correct", color: card.tokens.success },
                    { label: "Net", key: "net", color: card.tokens.accent }
                ]
                delegate: Column {
                    required property var modelData
                    width: figures.width / 4
                    Text {
                        objectName: "figure" + modelData.key
                        text: card.result[modelData.key] || "0"
                        font.pixelSize: 18
                        font.weight: Font.ExtraBold
                        color: modelData.color
                    }
                    Text {
                        text: modelData.label
                        font.pixelSize: 11
                        color: card.tokens.textMuted
                    }
                }
            }
        }

        Repeater {
            model: card.result.sectionLines || []
            delegate: Text {
                required property string modelData
                Layout.fillWidth: true
                text: modelData
                font.family: VelumoTheme.monoFamily
                font.pixelSize: 12
                color: card.tokens.textPrimary
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Repeater {
            model: card.result.suspectLines || []
            delegate: Text {
                required property var modelData
                objectName: "suspectLine"
                Layout.fillWidth: true
                text: modelData.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                // A double mark is a definite fault: the fixed suspect red; the doubtful ones warn.
                color: modelData.kind === "doubleMark" ? "#EF4444" : card.tokens.warning
            }
        }

        Text {
            objectName: "noGridLine"
            Layout.fillWidth: true
            visible: card.result.noGrid === true
            text: "Hiç cevap grid'i bulunamadı. Köşeleri kağıda tam oturtup tekrar Oku deneyin."
            color: card.tokens.warning
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }

        ScanButton {
            objectName: "openDetailButton"
            Layout.fillWidth: true
            kind: "outlined"
            tone: card.tokens.textPrimary
            text: "Detay / Düzenle"
            iconName: "openInNew"
            onClicked: card.open(card.result.id)
        }
    }
}
