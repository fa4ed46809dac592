/*
 * Exercises the single-image controller against a fake port and a real VelumoStore, so detection,
 * picking and reading give scripted answers. A test queues a closure on the port that returns or
 * throws, starts a step on the controller and waits for it; the closure has to be queued before
 * the step that consumes it. The port also records the student numbers and corners it was handed,
 * which shows what the controller sent. Busy states are over by the time a step has been awaited,
 * so the fixture copies the controller's state at every changed signal and tests search those
 * copies afterwards.
 */
#include "app/features/scan/single_image_scan_controller.h"
#include "fake_scan_port.h"
#include "await_void.h"

#include "tests/support/jpeg_exif.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The answers cycle through the five choices and end with one blank, so the sheet has one question
// more than it has marks. With marked = 3 the choices are 0, 1, 2 and blank: three marks, and
// index 3 is free for a test to fill in later.
OmrSheetResult resultWith(QString id, int marked, std::optional<QString> flat = std::nullopt) {
    OmrSheetResult r;
    r.id = std::move(id);
    r.studentNumber = QStringLiteral("1");
    r.booklet = QStringLiteral("A");
    r.processingMs = 850;
    for (int i = 0; i < marked; ++i) {
        r.detectedChoices.append(i % 5);
    }
    r.detectedChoices.append(std::nullopt);
    r.flatImagePath = std::move(flat);
    r.overlayImagePath = QStringLiteral("/tmp/overlay.jpg");
    return r;
}

// What the screen sees at each notification.
struct Snapshot {
    QString busyLabel;
    bool hasCorners;
    bool canStep;
    bool canReset;
    int view;
};

// Wires one controller to a store and a fake port that the tests can also reach directly. The port
// is shared by pointer, so a test can go on queueing answers after the controller has been given
// it, or hand the same port to a second controller.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ensureCoreApplication();
        controller.setStore(&store);
        controller.setPort(port);
        // The state is read inside the signal handler because labels such as the detecting one are
        // replaced before the awaited step returns.
        QObject::connect(&controller, &SingleImageScanController::changed, [this] {
            snapshots.push_back({controller.busyLabel(), controller.hasCorners(), controller.canStep(),
                                 controller.canReset(), static_cast<int>(controller.view())});
        });
    }
    // Queues the detection first, then runs the load to its end, so callers see the settled state.
    // The path is just a name here: the answer comes from the closure.
    void load(std::function<PaperDetection()> detection) {
        port->detections.push_back(std::move(detection));
        scan_tests::awaitVoid(controller.loadImage(QStringLiteral("/tmp/sheet.jpg")));
    }
    void loadAuto() {
        load([] { return detectionOf(QStringLiteral("auto")); });
    }
    // Looks through the recorded notifications, not the current state, so it still finds a label
    // after the step that showed it has ended. Snapshots pile up over the whole test and are not
    // cleared between steps.
    bool sawBusy(const QString& label) const {
        for (const Snapshot& s : snapshots) {
            if (s.busyLabel == label) {
                return true;
            }
        }
        return false;
    }

    VelumoStore store;
    std::shared_ptr<FakeScanPort> port = std::make_shared<FakeScanPort>();
    SingleImageScanController controller;
    std::vector<Snapshot> snapshots;
};

} // namespace

// One detection fills both the current corners and the detected ones, which is why the corners do
// not count as edited right after a load.
TEST_F(ControllerTest, ADetectionGivesTheCornersTwiceAsOneList) {
    loadAuto();
    EXPECT_EQ(controller.imagePath(), QStringLiteral("/tmp/sheet.jpg"));
    EXPECT_TRUE(controller.hasCorners());
    EXPECT_TRUE(controller.hasDetectedCorners());
    EXPECT_FALSE(controller.cornersEdited());
    EXPECT_EQ(controller.flatImagePath(), QStringLiteral("/tmp/flat.jpg"));
    EXPECT_FALSE(controller.flatStale());
    EXPECT_EQ(controller.message(), QString());
    EXPECT_FALSE(controller.busy());
    EXPECT_DOUBLE_EQ(controller.previewAspect(), 0.8);
    // Detecting: busy with no corners yet, and no step could start.
    ASSERT_TRUE(sawBusy(QStringLiteral("Kağıt algılanıyor...")));
    // This loop would pass with no matching snapshot at all; the assertion before it makes sure
    // there is at least one to check.
    for (const Snapshot& s : snapshots) {
        if (s.busyLabel == QStringLiteral("Kağıt algılanıyor...")) {
            EXPECT_FALSE(s.hasCorners);
            EXPECT_FALSE(s.canStep);
        }
    }
    EXPECT_EQ(controller.sourcePillLabel(), QStringLiteral("Kağıt Otomatik Bulundu"));
    EXPECT_EQ(controller.dockPillLabel(), QStringLiteral("Kağıt Algılandı"));
}

// An exception from detection is not passed on to the caller of loadImage. Its text goes inside
// the message, and the user gets default corners to drag, whether it was the scan's own exception
// type or a plain std::runtime_error.
TEST_F(ControllerTest, EveryDetectionFailureFallsBackToCornersByHand) {
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    // 300 by 150 gives the aspect 2.0 expected below, so the preview keeps the picture's real
    // shape even though detection failed.
    QImage(300, 150, QImage::Format_RGB32).save(wide);
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();

    const struct {
        QString path;
        std::function<PaperDetection()> detection;
        QString message;
        double aspect;
    } cases[] = {
        {wide, [] () -> PaperDetection { throw SingleImageScanException(QStringLiteral("Motor başlatılamadı")); },
         QStringLiteral("Otomatik algılama yapılamadı (Motor başlatılamadı). Köşeleri elle yerleştirip Düzleştir veya "
                        "Oku'ya basabilirsiniz."),
         2.0},
        {broken, [] () -> PaperDetection { throw std::runtime_error("disk"); },
         QStringLiteral("Otomatik algılama yapılamadı (disk). Köşeleri elle yerleştirip Düzleştir veya Oku'ya "
                        "basabilirsiniz."),
         1000.0 / 1414.0},
    };
    // Both cases run on the same controller, so the second also shows that a new load replaces the
    // path, message and aspect left by the first.
    for (const auto& c : cases) {
        port->detections.push_back(c.detection);
        scan_tests::awaitVoid(controller.loadImage(c.path));
        EXPECT_EQ(controller.message(), c.message);
        ASSERT_TRUE(controller.corners());
        const QList<PaperCorner> corners = *controller.corners();
        // The default corners sit 0.06 in from the edges, in fractions of the picture: corner 0
        // starts at 0.06 and corner 2 ends at 1 - 0.06 = 0.94. They are a starting point and do
        // not count as edited.
        EXPECT_DOUBLE_EQ(corners[0].x, 0.06);
        EXPECT_DOUBLE_EQ(corners[2].y, 0.94);
        EXPECT_FALSE(controller.cornersEdited());
        EXPECT_FALSE(controller.hasFlatImage());
        EXPECT_TRUE(controller.flatStale());
        EXPECT_EQ(controller.view(), SingleImageScanController::ScanStageMode::corners);
        EXPECT_EQ(controller.previewPath(), c.path);
        EXPECT_NEAR(controller.previewAspect(), c.aspect, 1e-9);
        // Segment 1 is the flat view, the same index that setView takes; with no flat image there
        // is nothing to show, so it cannot be chosen.
        EXPECT_FALSE(controller.viewSegments()[1].toMap()[QStringLiteral("enabled")].toBool());
        EXPECT_EQ(controller.sourcePillLabel(), QStringLiteral("Kağıt Bulunamadı"));
        EXPECT_EQ(controller.dockPillLabel(), QStringLiteral("Uyarı · Detay için açın"));
        EXPECT_FALSE(controller.busy());
    }
    // A file that cannot be decoded still gets a size, 1000 by 1414, and that is where the second
    // case's aspect comes from.
    EXPECT_EQ(SingleImageScanController::_probeImageSize(broken), QSize(1000, 1414));
}

TEST_F(ControllerTest, APhotoStoredOnItsSideIsProbedUpright) {
    // 60 x 40 as stored, EXIF orientation 6 (a quarter turn): shown, and read, 40 wide and 60 high.
    QTemporaryDir dir;
    // The JPEG is made in memory because the orientation tag has to be put into its bytes before
    // the file is written.
    QByteArray stored;
    QBuffer buffer(&stored);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QImage(60, 40, QImage::Format_RGB32).save(&buffer, "JPEG"));
    const std::vector<std::uint8_t> plain(stored.begin(), stored.end());
    const std::vector<std::uint8_t> turned = test_support::withExifOrientation(plain, 6);
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(turned.data()), static_cast<qint64>(turned.size()));
    file.close();
    // The stored 60 by 40 comes back as 40 by 60: width and height are swapped for the quarter
    // turn.
    EXPECT_EQ(SingleImageScanController::_probeImageSize(path), QSize(40, 60));
}

// Here detection ends normally with the source "none" instead of throwing, so the message asks for
// the corners without quoting an error.
TEST_F(ControllerTest, APaperNotFoundAsksForTheCornersByHand) {
    load([] { return detectionOf(QStringLiteral("none")); });
    EXPECT_EQ(controller.message(),
              QStringLiteral("Kağıt kenarları otomatik bulunamadı. Köşeleri elle kağıdın köşelerine sürükleyin."));
    EXPECT_EQ(controller.sourcePillTone(), 1); // warn
}

// The five stored results all carry student number 1, so the expected 10006 comes from how many
// there are: 10001 for an empty store, plus 5.
TEST_F(ControllerTest, ReadingUsesTheNextStudentNumberAndAddsTheResult) {
    loadAuto();
    for (int i = 0; i < 5; ++i) {
        store.addResult(resultWith(QStringLiteral("old%1").arg(i), 1));
    }
    port->reads.push_back([] { return resultWith(QStringLiteral("r1"), 3, QStringLiteral("/tmp/engine-flat.jpg")); });
    const auto read = test_support::awaitTask(controller.readSheet());
    ASSERT_TRUE(read);
    EXPECT_EQ(port->readNumbers, QStringList{QStringLiteral("10006")});
    // A new result goes in front of the older ones, so the one just read is the first.
    EXPECT_EQ(store.results().first().id, QStringLiteral("r1"));
    EXPECT_EQ(controller.view(), SingleImageScanController::ScanStageMode::overlay);
    // The read brought its own flat image, which takes the place of the one from detection.
    EXPECT_EQ(controller.flatImagePath(), QStringLiteral("/tmp/engine-flat.jpg"));
    EXPECT_FALSE(controller.resultStale());
    EXPECT_TRUE(sawBusy(QStringLiteral("Okunuyor...")));
    // While a read runs, neither another step nor a reset may start, since either could change the
    // corners or image the read is working on.
    for (const Snapshot& s : snapshots) {
        if (s.busyLabel == QStringLiteral("Okunuyor...")) {
            EXPECT_FALSE(s.canStep);
            EXPECT_FALSE(s.canReset);
        }
    }
    EXPECT_EQ(controller.dockPillLabel(), QStringLiteral("3 işaret · Net 0.00"));

    // The card follows the stored result: an edit made elsewhere shows here.
    store.updateQuestionChoice(QStringLiteral("r1"), 3, 4);
    // Question index 3 was the blank after the three marks; giving it choice 4 in the store raises
    // the card's count from 3 to 4 without another read.
    EXPECT_EQ(controller.liveResultCard()[QStringLiteral("marked")].toString(), QStringLiteral("4"));
}

TEST_F(ControllerTest, AnEmptyStoreGivesTheFirstStudentNumber) {
    loadAuto();
    port->reads.push_back([] { return resultWith(QStringLiteral("r1"), 0); });
    test_support::awaitTask(controller.readSheet());
    EXPECT_EQ(port->readNumbers, QStringList{QStringLiteral("10001")});
}

// A failed read returns nullopt and puts the reason in the message. The scan's own exception is
// shown as it is, while another std::exception gets the "Beklenmeyen hata" prefix.
TEST_F(ControllerTest, FailedStepsKeepTheViewAndSayWhy) {
    loadAuto();
    // The flat view is chosen first because a successful read would switch to the overlay; staying
    // on flat shows that the failure moved nothing.
    controller.setView(1);
    const struct {
        std::function<OmrSheetResult()> read;
        QString message;
    } cases[] = {
        {[]() -> OmrSheetResult { throw SingleImageScanException(QStringLiteral("Motor yanıt vermedi")); },
         QStringLiteral("Motor yanıt vermedi")},
        {[]() -> OmrSheetResult { throw std::runtime_error("bozuk JSON"); }, QStringLiteral("Beklenmeyen hata: bozuk JSON")},
    };
    for (const auto& c : cases) {
        port->reads.push_back(c.read);
        EXPECT_EQ(test_support::awaitTask(controller.readSheet()), std::nullopt);
        EXPECT_EQ(controller.message(), c.message);
        EXPECT_EQ(controller.view(), SingleImageScanController::ScanStageMode::flat);
        EXPECT_FALSE(controller.busy());
    }
    EXPECT_TRUE(store.results().isEmpty());

    // Flattening asks the port for a detection too, so its failure is queued with the detections.
    port->detections.push_back([]() -> PaperDetection { throw SingleImageScanException(QStringLiteral("Düzleştirilemedi")); });
    scan_tests::awaitVoid(controller.flatten());
    EXPECT_EQ(controller.message(), QStringLiteral("Düzleştirilemedi"));
    // The flat image from the load survives the failed attempt.
    EXPECT_EQ(controller.flatImagePath(), QStringLiteral("/tmp/flat.jpg"));
}

TEST_F(ControllerTest, FlatteningPassesTheCornersAndShowsTheFlatImage) {
    loadAuto();
    controller.updateCorners({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}});
    EXPECT_TRUE(controller.flatStale());
    port->detections.push_back([] { return detectionOf(QStringLiteral("manual"), {}, QStringLiteral("/tmp/flat2.jpg")); });
    scan_tests::awaitVoid(controller.flatten());
    // The port notes the corners of each detection call: entry 0 belongs to the load and entry 1
    // to the flattening, which has to carry the edited corners.
    ASSERT_EQ(port->detectCorners.size(), 2);
    ASSERT_TRUE(port->detectCorners[1]);
    EXPECT_DOUBLE_EQ((*port->detectCorners[1])[0].x, 0.2);
    EXPECT_EQ(controller.flatImagePath(), QStringLiteral("/tmp/flat2.jpg"));
    EXPECT_FALSE(controller.flatStale());
    EXPECT_EQ(controller.view(), SingleImageScanController::ScanStageMode::flat);
    // The detection and its corners stay those of the first detection.
    EXPECT_EQ(controller.cornersSource(), QStringLiteral("auto"));
    // The user's corners are kept as well; the flattening result does not overwrite them.
    EXPECT_DOUBLE_EQ((*controller.corners())[0].x, 0.2);
}

// Follows the stale flags through edit, reset, full frame and a new read. A result or flat image
// is stale when the corners have changed since it was made.
TEST_F(ControllerTest, CornerChangesMarkTheViewsStaleAndTheEditedPill) {
    // Before any detection nothing resets, and nobody is told.
    const std::size_t before = snapshots.size();
    controller.resetCorners();
    controller.setView(0);
    EXPECT_EQ(snapshots.size(), before);

    loadAuto();
    port->reads.push_back([] { return resultWith(QStringLiteral("r1"), 2); });
    test_support::awaitTask(controller.readSheet());
    EXPECT_FALSE(controller.resultStale());

    // Editing corners marks the views stale but leaves the user on the overlay; the hint there
    // asks for a new read.
    controller.updateCorners({{0.3, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
    EXPECT_TRUE(controller.resultStale());
    EXPECT_TRUE(controller.flatStale());
    EXPECT_TRUE(controller.cornersEdited());
    EXPECT_EQ(controller.view(), SingleImageScanController::ScanStageMode::overlay);
    EXPECT_EQ(controller.stageHint(), QStringLiteral("Köşeler değişti — güncel sonuç için tekrar Oku"));

    // Resetting brings back the detected corners and, unlike an edit, also switches to the corners
    // view.
    controller.resetCorners();
    EXPECT_FALSE(controller.cornersEdited());
    EXPECT_EQ(controller.view(), SingleImageScanController::ScanStageMode::corners);
    EXPECT_EQ(controller.stageHint(), QStringLiteral("Turuncu köşeleri kağıdın 4 köşesine sürükleyin"));

    // The full frame keeps a small margin: the top right corner lies at 0.98, not 1. It differs
    // from the detected corners, so it counts as an edit.
    controller.setFullFrameCorners();
    EXPECT_TRUE(controller.cornersEdited());
    EXPECT_DOUBLE_EQ((*controller.corners())[1].x, 0.98);

    controller.setView(1);
    EXPECT_EQ(controller.stageHint(), QStringLiteral("Köşeler değişti — güncel görüntü için tekrar Düzleştir"));

    port->reads.push_back([] { return resultWith(QStringLiteral("r2"), 2); });
    test_support::awaitTask(controller.readSheet());
    EXPECT_FALSE(controller.resultStale());
    // The read was sent the full-frame corners, which is why its result is up to date again.
    EXPECT_DOUBLE_EQ((*port->readCorners.last())[1].x, 0.98);
}

TEST_F(ControllerTest, PickingCancelledKeepsTheImageAndABusyControllerPicksNothing) {
    EXPECT_EQ(test_support::awaitTask(controller.readSheet()), std::nullopt); // no image: nothing read
    EXPECT_TRUE(port->readNumbers.isEmpty());

    port->picks.push_back([] { return std::optional<QString>(QStringLiteral("/tmp/a.jpg")); });
    port->detections.push_back([] { return detectionOf(QStringLiteral("auto")); });
    scan_tests::awaitVoid(controller.pickImage());
    EXPECT_EQ(controller.imagePath(), QStringLiteral("/tmp/a.jpg"));
    EXPECT_TRUE(sawBusy(QStringLiteral("Görsel seçiliyor...")));

    // An empty optional stands for a cancelled dialog: the earlier image and its corners stay.
    port->picks.push_back([] { return std::optional<QString>(); });
    scan_tests::awaitVoid(controller.pickImage());
    EXPECT_EQ(controller.imagePath(), QStringLiteral("/tmp/a.jpg"));
    EXPECT_TRUE(controller.hasCorners());

    // A dialog error does reach the caller, unlike a detection error, but the controller must stop
    // being busy on the way out or no later step could start.
    port->picks.push_back([]() -> std::optional<QString> { throw NativeDialogError(QStringLiteral("yok")); });
    EXPECT_THROW(scan_tests::awaitVoid(controller.pickImage()), NativeDialogError);
    EXPECT_FALSE(controller.busy());

    // While a step runs, a second pick does nothing.
    port->delay = std::chrono::milliseconds(30);
    port->reads.push_back([] { return resultWith(QStringLiteral("r1"), 1); });
    // startRead returns while the delayed read is still running, which gives the next lines a busy
    // controller to pick on.
    controller.startRead();
    ASSERT_TRUE(controller.busy());
    scan_tests::awaitVoid(controller.pickImage());
    EXPECT_TRUE(port->picks.empty());
    // The read started above ends before the test does, so that no step is left half-way.
    QElapsedTimer clock;
    clock.start();
    // The time limit turns a read that never ends into a failed check below instead of an endless
    // loop.
    while (controller.busy() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(controller.busy());
}

// The read is started on a second controller, which is deleted during the port's 30 ms delay. The
// store and port outlive it, so the result still has somewhere to go.
TEST_F(ControllerTest, AReadEndingAfterTheScreenClosedStillReachesTheStore) {
    loadAuto();
    port->delay = std::chrono::milliseconds(30);
    port->reads.push_back([] { return resultWith(QStringLiteral("late"), 1); });
    auto* closing = new SingleImageScanController;
    closing->setStore(&store);
    closing->setPort(port);
    port->detections.push_back([] { return detectionOf(QStringLiteral("auto")); });
    scan_tests::awaitVoid(closing->loadImage(QStringLiteral("/tmp/b.jpg")));
    closing->startRead();
    delete closing;
    QElapsedTimer clock;
    clock.start();
    // With the controller gone there is no busy flag to ask, so the loop runs events until the
    // result shows up in the store or three seconds pass.
    while (store.results().isEmpty() && clock.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(store.results().size(), 1);
    EXPECT_EQ(store.results().first().id, QStringLiteral("late"));
}
