/*
 * Checks that edits made through StoreEdits land in a real store, using -1 for a blank answer
 * because the caller passes plain integers. Three edits to one result must give three change
 * signals, and a rescan of an unknown id must still report its end.
 */
#include "app/features/scan/store_edits.h"
#include "tests/support/await_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(StoreEdits, EditsReachTheStoreWithBlankAsMinusOne) {
    test_support::ensureCoreApplication();
    VelumoStore store;
    OmrSheetResult r;
    r.id = QStringLiteral("r");
    r.detectedChoices = {0, 1, 2};
    r.answerKey = {0, 1, 2};
    r.choiceCount = 5;
    r.booklet = QStringLiteral("A");
    store.addResult(r);
    StoreEdits edits;
    edits.setStore(&store);
    QSignalSpy changes(&store, &VelumoStore::changed);

    edits.updateQuestionChoice(QStringLiteral("r"), 1, -1);
    EXPECT_EQ(store.results().first().detectedChoices[1], std::nullopt);
    edits.updateQuestionChoice(QStringLiteral("r"), 2, 4);
    EXPECT_EQ(store.results().first().detectedChoices[2], Choice(4));
    edits.updateSheetMetadata(QStringLiteral("r"), QStringLiteral(" 123 "), QStringLiteral("Ali"), QStringLiteral("B"));
    EXPECT_EQ(store.results().first().studentNumber, QStringLiteral("123"));
    EXPECT_EQ(changes.count(), 3);

    // An unknown result: no change, and the rescan reports it was not replaced.
    QSignalSpy finished(&edits, &StoreEdits::rescanFinished);
    edits.rescanWithCorners({0, 0, 1, 0, 1, 1, 0, 1}, QStringLiteral("yok"));
    // The signal may come before rescanWithCorners returns or later from the event loop; waiting
    // alone would miss the first case.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(2000));
    EXPECT_FALSE(finished.first().at(1).toBool());
}
