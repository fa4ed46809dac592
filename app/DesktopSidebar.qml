import QtQuick
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.App
import Velumo.EngineStatus

// The desktop sidebar: brand header, the four section entries, the engine card and the footer link.
Rectangle {
    id: sidebar

    property int selectedIndex: 0
    property var sections: []
    signal select(int index)
    signal scan
    signal about

    readonly property velumoTokens tokens: VelumoTokensX.velumo

    // Which reader this machine uses: the engine when one is installed, else the on-device reader.
    // The sidebar lives for the whole run, so it looks again whenever another section is chosen.
    EngineStatus {
        id: engine
    }
    onSelectedIndexChanged: engine.refresh()

    radius: 20
    color: tokens.surface
    border.color: tokens.border
    border.width: 1

    component SidebarItem: Rectangle {
        id: item

        required property int index
        required property var modelData
        readonly property bool selected: index === sidebar.selectedIndex
        readonly property color contentColor: selected ? sidebar.tokens.accent : sidebar.tokens.textMuted

        objectName: "sidebarItem" + index
        Layout.fillWidth: true
        implicitHeight: 44
        radius: 12
        color: selected ? sidebar.tokens.accentSoft
                        : mouse.containsMouse ? VelumoTheme.opacity(sidebar.tokens.textPrimary, 4) : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: modelData.label

        Row {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            VelumoIcon {
                name: item.modelData.sidebarIcon
                size: 20
                color: item.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: item.modelData.label
                font.pixelSize: 14
                font.weight: item.selected ? Font.Bold : Font.Medium
                color: item.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: sidebar.select(item.index)
        }
    }

    component EngineStat: Rectangle {
        id: stat
        required property string caption
        required property string value
        Layout.fillWidth: true
        implicitHeight: statColumn.implicitHeight + 16
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.10)
        Column {
            id: statColumn
            x: 10
            y: 8
            width: parent.width - 20
            spacing: 2
            Text {
                text: stat.caption
                font.pixelSize: 9
                font.bold: true
                font.letterSpacing: 0.8
                color: Qt.rgba(1, 1, 1, 0.7)
            }
            Text {
                objectName: "statValue"
                width: parent.width
                text: stat.value
                font.pixelSize: 13
                font.bold: true
                color: "white"
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 6

        // Brand header
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 18
            spacing: 12

            Column {
                spacing: 2
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 52
                    height: 52
                    source: "qrc:/assets/images/velumo-logo.png"
                    sourceSize: Qt.size(104, 104)
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: ShellInfo.version
                    font.pixelSize: 10
                    font.bold: true
                    color: sidebar.tokens.textMuted
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text {
                    objectName: "brandMark"
                    Layout.fillWidth: true
                    textFormat: Text.StyledText
                    text: "<font color='" + sidebar.tokens.textPrimary + "'>velu</font><font color='"
                          + sidebar.tokens.accent + "'>mo</font>"
                    font.pixelSize: 30
                    font.weight: Font.ExtraBold
                    // Scaled down, never up, to fit the width beside the logo.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 12
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    text: "OPTİK OKUMA"
                    font.pixelSize: 10
                    font.bold: true
                    font.letterSpacing: 2.4
                    color: sidebar.tokens.textMuted
                }
            }
        }

        Repeater {
            model: sidebar.sections
            SidebarItem {}
        }

        Item {
            Layout.fillHeight: true
        }

        // Engine card: the processor count and the reader that actually reads here.
        VelumoGradientBox {
            objectName: "engineCard"
            Layout.fillWidth: true
            implicitHeight: card.implicitHeight + 28
            radius: 18
            from: sidebar.tokens.brandDeep
            to: sidebar.tokens.brandDeeper

            ColumnLayout {
                id: card
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle {
                        width: 30
                        height: 30
                        radius: 9
                        color: Qt.rgba(1, 1, 1, 0.14)
                        VelumoIcon {
                            anchors.centerIn: parent
                            name: "bolt"
                            size: 16
                            color: "white"
                        }
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Optik Motor"
                        font.pixelSize: 14
                        font.weight: Font.ExtraBold
                        color: "white"
                    }
                    // Green with an engine; amber while the on-device reader stands in.
                    Rectangle {
                        objectName: "engineDot"
                        width: 8
                        height: 8
                        radius: 4
                        color: engine.found ? "#34D399" : "#FBBF24"
                    }
                }

                Text {
                    objectName: "engineSummary"
                    Layout.fillWidth: true
                    Layout.topMargin: -4
                    text: engine.summary
                    font.pixelSize: 11
                    color: Qt.rgba(1, 1, 1, 0.78)
                    wrapMode: Text.Wrap
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    // The processor figure ("16 çekirdek") is the longer value; it gets the wider tile.
                    EngineStat {
                        objectName: "processorStat"
                        Layout.fillWidth: false
                        Layout.preferredWidth: Math.round((card.width - 8) * 0.6)
                        caption: "İŞLEMCİ"
                        value: ShellInfo.processorLabel()
                    }
                    EngineStat {
                        objectName: "engineStat"
                        caption: "MOTOR"
                        value: engine.found ? "Hazır" : "Yok"
                    }
                }

                Rectangle {
                    objectName: "startScanButton"
                    Layout.fillWidth: true
                    implicitHeight: 40
                    radius: 12
                    color: scanMouse.pressed ? "#E6EDF8" : "white"
                    Accessible.role: Accessible.Button
                    Accessible.name: "Taramayı Başlat"
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        VelumoIcon {
                            name: "focusFrame"
                            size: 16
                            color: sidebar.tokens.brandDeep
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            text: "Taramayı Başlat"
                            font.pixelSize: 13
                            font.bold: true
                            color: sidebar.tokens.brandDeep
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        id: scanMouse
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: sidebar.scan()
                    }
                }
            }
        }

        Text {
            objectName: "footerLink"
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            text: "Melvoran Varozuvev · " + ShellInfo.version
            font.pixelSize: 11
            font.underline: footerMouse.containsMouse
            color: sidebar.tokens.textMuted
            MouseArea {
                id: footerMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: sidebar.about()
            }
        }
    }
}
