/*
 * Runs BatchScanController over temporary folders with real image files and checks its figures,
 * its tiles and what reaches the store. A scan either is awaited through _scanDirectory, after
 * which the figures are final, or is started with startFolder and followed by running the event
 * loop. The rows go to the store in one addition when a scan ends or is stopped, which is why the
 * tests count the store's change signals as well as its results. Deleting the controller during a
 * scan must add nothing.
 */
#include "app/features/scan/batch_scan_controller.h"
#include "await_void.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Waits by running the event loop, because a scan reports through it and a plain sleep would hold
// the reports back. Returns false when the time is up, so a scan that never ends fails the test
// instead of hanging it.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A folder of real sample sheets (copied under the names given) and, optionally, one file that only
// pretends to be a JPEG. No engine is laid out, so the on-device reader reads them.
class BatchControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ensureCoreApplication();
        folder = dir.filePath(QStringLiteral("sinif"));
        QDir().mkpath(folder);
        controller.setStore(&store);
        controller.setScanner(std::make_shared<BatchFolderScannerSource>(
            VisionEngineResolver(dir.filePath(QStringLiteral("app")), dir.filePath(QStringLiteral("work"))), 2));
    }
    // The return type is void because ASSERT_TRUE needs it. A failed copy ends this helper, not
    // the test that called it.
    void addSheets(int count) {
        const QString sample = QStringLiteral(VELUMO_SOURCE_DIR "/samples/scan_00005.jpg");
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(QFile::copy(sample, QDir(folder).filePath(QStringLiteral("ogrenci_%1.jpg").arg(i, 2, 10, QChar(u'0')))));
        }
    }
    void addBroken() {
        QFile f(QDir(folder).filePath(QStringLiteral("bozuk.jpg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bu bir resim degil");
    }

    // Members are destroyed in reverse order: the controller goes before the store it points to,
    // and the temporary folder is removed last.
    QTemporaryDir dir;
    QString folder;
    VelumoStore store;
    BatchScanController controller;
};

} // namespace

TEST_F(BatchControllerTest, AFolderWithAnUnreadableFileEndsWithItsFiguresAndOneStoreAddition) {
    addSheets(3);
    addBroken();
    QSignalSpy storeChanges(&store, &VelumoStore::changed);
    QList<int> seenProcessed;
    int modelMismatches = 0;
    // Looks at the controller during each change signal, since a wrong state in between would no
    // longer be visible after the scan.
    QObject::connect(&controller, &BatchScanController::changed, [&] {
        seenProcessed << controller.processed();
        // The list's model grows a tile at a time and always shows what a rebuild would.
        if (qobject_cast<BatchTileModel*>(controller.tileModel())->tiles() != controller.tiles()) {
            ++modelMismatches;
        }
    });
    scan_tests::awaitVoid(controller._scanDirectory(folder));

    EXPECT_FALSE(controller.scanning());
    // A failed file counts as processed but gives no row: 3 rows + 1 failure = 4.
    EXPECT_EQ(controller.processed(), 4);
    EXPECT_EQ(controller.total(), 4);
    EXPECT_EQ(controller.failed(), 1);
    EXPECT_EQ(controller.rowCount(), 3);
    EXPECT_EQ(controller.countLine(), QStringLiteral("4 / 4 Form · 1 Hata"));
    EXPECT_EQ(controller.statusLabel(), QStringLiteral("Tamamlandı ✓"));
    EXPECT_EQ(storeChanges.count(), 1);
    EXPECT_EQ(store.results().size(), 3);
    // Some report must show 1, 2 or 3. A controller that published its figures only at the end
    // would go from 0 to 4.
    EXPECT_TRUE(std::any_of(seenProcessed.cbegin(), seenProcessed.cend(), [](int n) { return n > 0 && n < 4; }))
        << "the figures grow during the scan";
    EXPECT_EQ(modelMismatches, 0);
    EXPECT_EQ(controller.filterSegments()[0].toMap()["label"].toString(), QStringLiteral("Tümü (3)"));

    // The unreadable file shows why on its own tile, after the rows, under "Tümü" only.
    QVariantList tiles = controller.tiles();
    // bozuk.jpg sorts before ogrenci_00.jpg by name, so finding it last shows that failures are
    // placed after the rows and not in name order.
    ASSERT_EQ(tiles.size(), 4);
    const QVariantMap failure = tiles.last().toMap();
    EXPECT_TRUE(failure["failed"].toBool());
    EXPECT_EQ(failure["title"].toString(), QStringLiteral("bozuk.jpg"));
    EXPECT_FALSE(failure["subtitle"].toString().isEmpty());
    for (const QVariant& t : tiles.mid(0, 3)) {
        EXPECT_TRUE(t.toMap()["thumbnail"].toBool());
    }
    // The search covers the file name of a failure too, without regard to case, and the model must
    // shrink along with tiles().
    controller.setSearchText(QStringLiteral("BOZUK"));
    EXPECT_EQ(controller.tiles().size(), 1);
    EXPECT_EQ(controller.tileModel()->rowCount(), 1);
    controller.setSearchText(QString());
    controller.setFilter(static_cast<int>(BatchFilter::ok));
    for (const QVariant& t : controller.tiles()) {
        EXPECT_FALSE(t.toMap()["failed"].toBool());
    }

    // A new folder starts over; the earlier rows stay in the store only.
    const QString empty = dir.filePath(QStringLiteral("bos"));
    QDir().mkpath(empty);
    // An empty folder clears the rows and returns the status to ready, but the three results
    // stored earlier stay.
    scan_tests::awaitVoid(controller._scanDirectory(empty));
    EXPECT_EQ(controller.rowCount(), 0);
    EXPECT_EQ(controller.emptyText(), QStringLiteral("Desteklenen dosya yok"));
    EXPECT_EQ(controller.statusLabel(), QStringLiteral("Hazır"));
    EXPECT_EQ(store.results().size(), 3);
}

TEST_F(BatchControllerTest, StoppingKeepsTheRowsReadSoFarAndTheRestIsNeverAdded) {
    addSheets(8);
    QSignalSpy storeChanges(&store, &VelumoStore::changed);
    QSignalSpy finished(&controller, &BatchScanController::finished);
    // Stops from inside the change signal, as soon as one sheet is done. The scanning() check
    // keeps later signals from stopping again.
    QObject::connect(&controller, &BatchScanController::changed, [&] {
        if (controller.scanning() && controller.processed() >= 1) {
            controller.stop();
        }
    });
    controller.startFolder(folder);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    const int kept = controller.rowCount();
    // How many sheets finish before the stop depends on timing, so only the bounds are fixed: at
    // least one, fewer than all eight.
    EXPECT_GE(kept, 1);
    EXPECT_LT(kept, 8);
    EXPECT_FALSE(controller.scanning());
    EXPECT_EQ(store.results().size(), kept);
    EXPECT_EQ(storeChanges.count(), 1);
    // The stream ends at its next report; nothing more arrives anywhere.
    QElapsedTimer settle;
    settle.start();
    // Used as a pause that keeps the event loop running, so late reports would be delivered and
    // noticed. The condition is met after 1500 ms, well before the 3000 ms limit.
    waitFor([&] { return settle.elapsed() > 1500; }, 3000);
    EXPECT_EQ(controller.rowCount(), kept);
    EXPECT_EQ(store.results().size(), kept);
    EXPECT_EQ(storeChanges.count(), 1);
}

TEST_F(BatchControllerTest, ClosingTheScreenMidScanAddsNothing) {
    addSheets(6);
    QSignalSpy storeChanges(&store, &VelumoStore::changed);
    // Created on the heap because it has to go away in the middle of the test, which the fixture's
    // own controller cannot do.
    auto* closing = new BatchScanController;
    closing->setStore(&store);
    closing->setScanner(std::make_shared<BatchFolderScannerSource>(
        VisionEngineResolver(dir.filePath(QStringLiteral("app")), dir.filePath(QStringLiteral("work"))), 2));
    bool deleted = false;
    QObject::connect(closing, &BatchScanController::changed, [&] {
        if (!deleted && closing->processed() >= 1) {
            deleted = true;
            // The controller is still emitting this signal, so deleting it at once would destroy
            // it under its own feet. The flag makes the request happen once and ends the wait
            // below.
            closing->deleteLater();
        }
    });
    closing->startFolder(folder);
    ASSERT_TRUE(waitFor([&] { return deleted; }));
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() > 2500; }, 4000);
    // Unlike a stop, which keeps the rows read so far, closing leaves not even a partial addition.
    EXPECT_EQ(storeChanges.count(), 0);
    EXPECT_TRUE(store.results().isEmpty());
}

TEST_F(BatchControllerTest, WithoutASampleFolderTheScreenSaysSo) {
    controller.setSampleFolder(dir.filePath(QStringLiteral("yok")));
    QSignalSpy snack(&controller, &BatchScanController::snack);
    scan_tests::awaitVoid(controller._scanSampleTestFolder());
    // An assertion, because first() on the next line needs a recorded signal.
    ASSERT_EQ(snack.count(), 1);
    EXPECT_EQ(snack.first().first().toString(), QStringLiteral("Örnek optik form klasörü bulunamadı"));
    EXPECT_EQ(controller.folderPath(), QString());
    EXPECT_EQ(controller.timeLine(), QStringLiteral("0.00 sn (0.0 ms/kağıt)"));
}
