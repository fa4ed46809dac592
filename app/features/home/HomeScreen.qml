import QtQuick
import Velumo.DesignSystem
import Velumo.Store
import Velumo.EngineStatus
import Velumo.Features.Home

// Section 0: what has been read so far, the three ways to scan, the reading quality and the newest
// results. Every figure comes from the store (through HomeDashboard) at each change.
Item {
    id: screen

    required property VelumoStore store
    // The shell turns these into pages: its results section, a result's detail, the scan screens.
    signal showResults
    signal resultRequested(string resultId)
    // "camera", "gallery" or "folder".
    signal scanRequested(string kind)

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property real pad: width < 600 ? 16 : 28
    readonly property alias dashboard: dashboard

    HomeDashboard {
        id: dashboard
        store: screen.store
    }
    EngineStatus {
        id: engine
    }

    Flickable {
        id: flick
        objectName: "homeFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 2 * 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: screen.pad
            y: 24
            width: flick.width - 2 * screen.pad
            spacing: 18

            Item {
                width: parent.width
                height: Math.max(titles.height, pill.height)
                Column {
                    id: titles
                    width: parent.width - pill.width - 12
                    spacing: 4
                    Text {
                        objectName: "sectionTitle"
                        text: "Özet"
                        font.pixelSize: 26
                        font.weight: Font.ExtraBold
                        color: screen.tokens.textPrimary
                    }
                    Text {
                        width: parent.width
                        text: "Optik okuma durumunuza genel bakış"
                        font.pixelSize: 14
                        color: screen.tokens.textMuted
                        wrapMode: Text.Wrap
                    }
                }
                // Says which reader reads on this machine: the engine, or the on-device reader when
                // no engine was found.
                MicroStatusPill {
                    id: pill
                    objectName: "enginePill"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: 6
                    label: engine.found ? "Motor hazır" : "Cihaz içi okuma"
                    tone: engine.found ? PillTone.ok : PillTone.info
                }
            }

            Flow {
                id: kpiGrid
                objectName: "kpiGrid"
                readonly property int columns: dashboard.columns(width)
                readonly property real cardWidth: dashboard.cardWidth(width, columns)
                width: parent.width
                spacing: 14
                Repeater {
                    model: dashboard.kpis
                    HomeKpiCard {
                        required property var modelData
                        required property int index
                        objectName: "kpiCard" + index
                        width: kpiGrid.cardWidth
                        icon: modelData.icon
                        accentColor: screen.tokens[modelData.colorRole]
                        label: modelData.label
                        value: modelData.value
                        subLabel: modelData.subLabel
                        sparkline: modelData.sparkline
                    }
                }
            }

            QuickScanBar {
                width: parent.width
                onScanRequested: kind => screen.scanRequested(kind)
            }

            ReadinessCard {
                objectName: "readinessCard"
                width: parent.width
                ratio: dashboard.readinessRatio
                centreText: dashboard.readinessCentre
                line: dashboard.readinessLine
            }

            RecentResultsCard {
                objectName: "recentCard"
                width: parent.width
                rows: dashboard.recentRows
                onShowAll: screen.showResults()
                onRowTapped: id => screen.resultRequested(id)
                onFolderScan: screen.scanRequested("folder")
            }
        }
    }
}
