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

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: "Okuma Sonucu"
                font.weight: Font.ExtraBold
                font.pixelSize: 15
                color: card.tokens.textPrimary
            }
            MicroStatusPill {
                label: card.result.msLabel || ""
                tone: PillTone.ok
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: [
                    { label: "İşaretli", value: card.result.marked, color: card.tokens.info },
                    { label: "Boş", value: card.result.empty, color: card.tokens.textMuted },
                    { label: "Doğru", value: card.result.correct, color: card.tokens.success },
                    { label: "Net", value: card.result.net, color: card.tokens.accent }
                ]
                delegate: Column {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Text {
                        objectName: "figure" + modelData.label
                        text: modelData.value || "0"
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
            onClicked: card.open(card.result.id)
        }
    }
}
