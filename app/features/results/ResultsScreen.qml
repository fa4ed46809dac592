import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Store
import Velumo.Features.Results
import Velumo.Features.Detail

// The "Sonuçlar" section: every result of the store, narrowed by the filter, each opening its sheet;
// the pill of an open strip opens the suspect resolver. Keys: Up and Down move through the list,
// Enter opens the sheet, Space opens the resolver of the current card; a strip answered with a key is
// followed by the sheet's next open strip, then by the next card that has one.
FocusScope {
    id: screen

    required property VelumoStore store
    signal openDetail(string resultId)
    signal exportRequested
    signal syncRequested

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property alias presenter: presenter
    readonly property alias list: list
    property int currentIndex: 0
    // The current card is outlined only once the keys are in use.
    property bool keysUsed: false
    // The resolver sheet while one is shown.
    property var activeResolver: null

    // Opens the resolver for the sheet's first open strip; null (nothing shown) without one.
    function showSuspectResolverSheet(resultId, choiceCount) {
        const sheet = resolverComponent.createObject(screen, {
            store: screen.store, resultId: resultId, choiceCount: choiceCount
        })
        if (!sheet.hasStrip) {
            sheet.destroy()
            return null
        }
        activeResolver = sheet
        sheet.closed.connect(() => {
            if (!screen || screen.activeResolver !== sheet)
                return
            screen.activeResolver = null
            // Back to the list, so that the keys go on where they were.
            screen.forceActiveFocus()
            if (sheet.answeredByKey)
                Qt.callLater(screen.followSuspect, resultId, choiceCount)
        })
        sheet.open()
        return sheet
    }

    // After a keyboard answer: the same sheet's next open strip, else the next card with one.
    function followSuspect(resultId, choiceCount) {
        if (showSuspectResolverSheet(resultId, choiceCount) !== null)
            return
        const cards = presenter.cards
        for (let i = 0; i < cards.length; ++i) {
            const at = (currentIndex + 1 + i) % cards.length
            if (cards[at].opensResolver) {
                currentIndex = at
                list.positionViewAtIndex(at, ListView.Contain)
                return
            }
        }
    }

    focus: true
    // The list takes the keys whenever it shows (also back from a sheet's page).
    Component.onCompleted: forceActiveFocus()
    onVisibleChanged: if (visible) forceActiveFocus()
    Keys.onPressed: event => {
        keysUsed = true
        const cards = presenter.cards
        if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
            const step = event.key === Qt.Key_Down ? 1 : -1
            currentIndex = Math.max(0, Math.min(cards.length - 1, currentIndex + step))
            list.positionViewAtIndex(currentIndex, ListView.Contain)
            event.accepted = true
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && cards.length > 0) {
            openDetail(cards[Math.min(currentIndex, cards.length - 1)].id)
            event.accepted = true
        } else if (event.key === Qt.Key_Space && cards.length > 0) {
            const card = cards[Math.min(currentIndex, cards.length - 1)]
            if (card.opensResolver)
                showSuspectResolverSheet(card.id, presenter.activeChoiceCount)
            event.accepted = true
        }
    }

    ResultsPresenter {
        id: presenter
        store: screen.store
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: screen.width < 600 ? 14 : 20
        spacing: 16

        // On narrow windows the two buttons go under the title.
        GridLayout {
            Layout.fillWidth: true
            columns: screen.width < 600 ? 2 : 3
            columnSpacing: 10
            rowSpacing: 10
            Text {
                objectName: "sectionTitle"
                Layout.fillWidth: true
                Layout.columnSpan: screen.width < 600 ? 2 : 1
                text: "Sonuçlar"
                color: screen.tokens.textPrimary
                font.pixelSize: 28
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
            }
            VelumoOutlinedButton {
                objectName: "exportButton"
                text: "Dışa Aktar"
                iconName: "download"
                enabled: presenter.hasResults
                focusPolicy: Qt.NoFocus
                Accessible.name: text
                onClicked: screen.exportRequested()
            }
            VelumoFilledButton {
                objectName: "syncButton"
                text: "Servise Gönder"
                iconName: "send"
                enabled: presenter.hasResults
                focusPolicy: Qt.NoFocus
                Accessible.name: text
                onClicked: screen.syncRequested()
            }
        }

        VelumoPillSegmentedControl {
            objectName: "filterControl"
            Layout.maximumWidth: parent.width
            segments: presenter.segments
            selected: presenter.filter
            onChanged: value => {
                presenter.filter = value
                screen.currentIndex = 0
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "resultList"
                anchors.fill: parent
                clip: true
                spacing: 10
                // Rows keep their places when only their figures change, so the list does not jump.
                model: KeyedListModel { keyName: "id"; items: presenter.cards }
                visible: count > 0
                boundsBehavior: Flickable.StopAtBounds
                delegate: ResultCard {
                    required property var modelData
                    required property int index
                    objectName: "card" + index
                    width: ListView.view.width
                    card: modelData
                    current: screen.keysUsed && screen.activeFocus && index === screen.currentIndex
                    onOpen: screen.openDetail(modelData.id)
                    onResolve: screen.showSuspectResolverSheet(modelData.id, presenter.activeChoiceCount)
                }
                ScrollBar.vertical: ScrollBar {}
            }

            Text {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: list.count === 0
                text: presenter.emptyText
                color: screen.tokens.textMuted
                font.pixelSize: 15
            }
        }
    }

    Component {
        id: resolverComponent
        SuspectResolverSheet {
            onClosed: destroy()
        }
    }
}
