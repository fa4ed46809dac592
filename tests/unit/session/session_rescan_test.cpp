// A corner rescan of a kept result: the new reading's images are kept and the old ones go, once the
// new reading is saved.

#include "app/bootstrap/velumo_store.h"
#include "app/session/session_start.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SessionRescan, TheNewReadingsImagesAreKeptAndTheOldOnesGo) {
    // Set up before the layout and the store, which need an application for the engine run below.
    FakeEngineLayout::ensureApplication();
    FakeEngineLayout layout;
    QTemporaryDir data;
    // Built directly rather than with storeOn, because the store has to look for its engine in the
    // folders of the fake layout.
    VelumoStore store{VisionEngineResolver(layout.appDir(), layout.workDir())};
    velumo::session::startSession(store, data.path(), {}, nullptr);

    // The photo lies outside the data folder and stays there; only the flat image is taken in when
    // the result is added.
    OmrSheetResult r;
    r.id = QStringLiteral("r1");
    r.imagePath = FakeEngineLayout::writeSheetImage(layout.root() + QStringLiteral("/photo.png"));
    r.flatImagePath = layout.writeFile(QStringLiteral("cache/flat_old.jpg"), "old flat");
    r.answerKey = {0, 1, 2};
    r.choiceCount = 5;
    r.detectedChoices = {0, 0, 0};
    store.addResult(r);
    // Taken before the rescan, which replaces the path in the result.
    const QString oldKept = *store.results().first().flatImagePath;
    ASSERT_TRUE(oldKept.startsWith(data.path())) << oldKept.toStdString();

    const QString newFlat = layout.writeFile(QStringLiteral("cache/flat_new.jpg"), "new flat");
    layout.installEngine();
    // The engine's answer gives the corners as four points; the call below takes the same numbers
    // as one flat list, x before y.
    layout.setScript(FakeEngineLayout::okAnswer(
        {{"detectedChoices", {0, 1, 2}},
         {"flatImagePath", newFlat.toStdString()},
         {"paperCorners", {{0.05, 0.05}, {0.95, 0.05}, {0.95, 0.95}, {0.05, 0.95}}}}));
    // Waits for the whole rescan; the files may be looked at only after it.
    ASSERT_TRUE(test_support::awaitTask(
        store.rescanWithCorners({0.05, 0.05, 0.95, 0.05, 0.95, 0.95, 0.05, 0.95}, QStringLiteral("r1"))));

    const OmrSheetResult now = store.results().first();
    // ASSERT, because the next lines dereference the optional.
    ASSERT_TRUE(now.flatImagePath);
    EXPECT_TRUE(now.flatImagePath->startsWith(data.path())) << now.flatImagePath->toStdString();
    EXPECT_TRUE(QFileInfo::exists(*now.flatImagePath));
    // Moved out of the cache, as with a newly added result.
    EXPECT_FALSE(QFileInfo::exists(newFlat));
    EXPECT_FALSE(QFileInfo::exists(oldKept));
    // The user's photo is read again from where it was.
    EXPECT_EQ(now.imagePath, r.imagePath);
    EXPECT_TRUE(QFileInfo::exists(r.imagePath));
    // An image that could not be moved or deleted should not pass in silence, so the notice is
    // checked as well.
    EXPECT_TRUE(store.sessionNotice().isEmpty());
}
