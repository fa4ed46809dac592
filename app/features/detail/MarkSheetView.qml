import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem
import Velumo.Features.Detail

// One section of the sheet as question rows, with the section chips and the five filters. It keeps
// nothing itself: the section and filter come from the detail screen and every change is reported.
// Keys: Up and Down choose the row, a letter marks it, Space or Delete leaves it blank; after a mark
// the next suspect question becomes the current row.
FocusScope {
    id: view

    required property var model   // SheetDetailPresenter.markSheet(...)
    required property int filter
    signal sectionRequested(int index)
    signal filterRequested(int filter)
    signal choiceChanged(var sectionIndex, int questionIndex, var choiceIndex)

    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property var rows: model.rows || []
    // The question (not the row) that keys act on.
    property int currentQuestion: rows.length > 0 ? rows[0].question : -1
    readonly property alias list: list
    // The current row is outlined only once the keys are in use.
    property bool keysUsed: false

    function rowIndexOf(question) {
        for (let i = 0; i < rows.length; ++i)
            if (rows[i].question === question)
                return i
        return -1
    }
    function report(question, choice) {
        choiceChanged(model.sectionIndex, question, choice)
    }
    function chooseByKey(choice) {
        const at = rowIndexOf(currentQuestion)
        if (at < 0)
            return
        const question = currentQuestion
        let next = -1
        for (let i = at + 1; i < rows.length && next < 0; ++i)
            if (rows[i].suspect)
                next = rows[i].question
        if (next < 0 && at + 1 < rows.length)
            next = rows[at + 1].question
        report(question, choice)
        if (next >= 0)
            currentQuestion = next
    }

    Keys.onPressed: event => {
        keysUsed = true
        let at = rowIndexOf(currentQuestion)
        if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
            at = Math.max(0, Math.min(rows.length - 1, at + (event.key === Qt.Key_Down ? 1 : -1)))
            if (at >= 0) {
                currentQuestion = rows[at].question
                list.positionViewAtIndex(at, ListView.Contain)
            }
            event.accepted = true
            return
        }
        const letter = event.text.toUpperCase()
        const choice = (model.letters || []).indexOf(letter)
        if (letter !== "" && choice >= 0) {
            chooseByKey(choice)
            event.accepted = true
        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
            chooseByKey(null)
            event.accepted = true
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        SectionTabsBar {
            objectName: "sectionTabs"
            Layout.fillWidth: true
            visible: view.model.hasSections === true
            chips: view.model.chips || []
            onSelectSection: index => view.sectionRequested(index)
        }

        Flickable {
            id: filterScroll
            Layout.fillWidth: true
            implicitHeight: filters.implicitHeight
            readonly property bool wide: width >= 460
            contentWidth: wide ? width : filters.implicitWidth
            contentHeight: filters.implicitHeight
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: !wide
            clip: true
            VelumoPillSegmentedControl {
                id: filters
                objectName: "markFilter"
                width: filterScroll.wide ? filterScroll.width : implicitWidth
                segments: view.model.segments || []
                selected: view.filter
                expand: filterScroll.wide
                compact: true
                onChanged: value => view.filterRequested(value)
            }
        }

        VelumoDivider { Layout.fillWidth: true }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ListView {
                id: list
                objectName: "questionList"
                anchors.fill: parent
                clip: true
                // Marking a question changes its row in place: the list stays where the user is.
                model: KeyedListModel { keyName: "question"; items: view.rows }
                boundsBehavior: Flickable.StopAtBounds
                delegate: Column {
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    QuestionChoiceRow {
                        objectName: "row" + modelData.question
                        width: parent.width
                        row: modelData
                        letters: view.model.letters || []
                        current: view.keysUsed && view.activeFocus && modelData.question === view.currentQuestion
                        onChangeChoice: choice => {
                            view.forceActiveFocus()
                            view.currentQuestion = modelData.question
                            view.report(modelData.question, choice)
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: view.tokens.border
                        visible: index < view.rows.length - 1
                    }
                }
                ScrollBar.vertical: ScrollBar {}
            }
            Text {
                objectName: "noQuestions"
                anchors.centerIn: parent
                visible: view.rows.length === 0
                text: view.model.emptyText || "Bu filtrede soru yok"
                color: view.tokens.textMuted
                font.pixelSize: 14
            }
        }
    }
}
