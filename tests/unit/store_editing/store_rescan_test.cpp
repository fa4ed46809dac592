/*
 * Runs the store's rescan against a scripted fake engine and checks what reaches the stored
 * result. A rescan marks the result as running and notifies, calls the engine with the image and
 * the corners, then puts the answer or the failure into the store and notifies again. The fixture
 * records at each notification whether r1 is running, so a full rescan reads as true, then false.
 * A test installs the engine and sets its script before it starts the rescan.
 */
#include "app/bootstrap/velumo_store.h"
#include "omr_data/sources/engine_bridge/vision_cache.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Four corners as x, y pairs in fractions of the image: (0.05, 0.05), (0.95, 0.05), (0.95, 0.95),
// (0.05, 0.95).
const QList<double> kCorners = {0.05, 0.05, 0.95, 0.05, 0.95, 0.95, 0.05, 0.95};

class StoreRescanTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeEngineLayout::ensureApplication();
        QObject::connect(&store, &VelumoStore::changed, [this] {
            ++notifications;
            // Asked from inside the signal, so the list shows the state a listener would meet at
            // that moment and not just the final one.
            runningSeen.append(store.isRescanning(QStringLiteral("r1")));
        });
        OmrSheetResult r;
        r.id = QStringLiteral("r1");
        r.imagePath = layout.writeFile(QStringLiteral("sheet.png"), "\x89PNG....");
        r.studentNumber = QStringLiteral("10001");
        r.studentName = QStringLiteral("Stored Name");
        r.booklet = QStringLiteral("A");
        r.tcKimlikNo = QStringLiteral("11111111110");
        r.answerKey = {0, 1, 2};
        r.choiceCount = 5;
        // One of three matches the key. The scripted answer 0, 1, 2 matches all three, so the
        // score shows whether it was applied.
        r.detectedChoices = {0, 0, 0};
        r.correctCount = 1;
        r.wrongCount = 2;
        r.synced = true;
        r.engineNote = QStringLiteral("Velumo Mobil Kamera OMR Motoru");
        store.addResult(r);
        original = r;
        // addResult has already notified once; resetting both records lets the tests start from
        // zero.
        notifications = 0;
        runningSeen.clear();
    }

    // Has to be declared before the store, whose initializer reads its directories; members are
    // built in the order of their declaration.
    FakeEngineLayout layout;
    VelumoStore store{VisionEngineResolver(layout.appDir(), layout.workDir())};
    OmrSheetResult original;
    int notifications = 0;
    QList<bool> runningSeen;
};

} // namespace

TEST_F(StoreRescanTest, SuccessfulRescanReplacesTheResultAndKeepsUnreadIdentity) {
    layout.installEngine();
    // The script leaves out the student number, so the stored one has to survive. The booklet is
    // given and replaces the old "A".
    layout.setScript(FakeEngineLayout::okAnswer(
        {{"detectedChoices", {0, 1, 2}},
         {"booklet", "B"},
         {"cornersSource", "manual"},
         {"processingMs", 321},
         {"paperCorners", {{0.05, 0.05}, {0.95, 0.05}, {0.95, 0.95}, {0.05, 0.95}}}}));
    EXPECT_TRUE(test_support::awaitTask(store.rescanWithCorners(kCorners, QStringLiteral("r1"))));

    const OmrSheetResult r = store.results().first();
    EXPECT_EQ(r.id, original.id);
    EXPECT_EQ(r.imagePath, original.imagePath);
    EXPECT_EQ(r.detectedChoices, (ChoiceList{0, 1, 2}));
    EXPECT_EQ(r.correctCount, 3);
    EXPECT_EQ(r.wrongCount, 0);
    EXPECT_EQ(r.booklet, QStringLiteral("B"));
    EXPECT_EQ(r.studentNumber, QStringLiteral("10001")) << "not read: the stored one stays";
    EXPECT_EQ(r.studentName, QStringLiteral("Stored Name"));
    EXPECT_EQ(r.tcKimlikNo, QStringLiteral("11111111110"));
    EXPECT_EQ(r.engineNote, QStringLiteral("OpenCV Multi-Grid Homography + Bubble CV"));
    EXPECT_EQ(r.processingMs, 321);
    EXPECT_EQ(r.cornersSource, QStringLiteral("manual"));
    // The engine answers with four nested pairs, and the store keeps them as one flat list of
    // eight numbers.
    EXPECT_EQ(r.paperCorners, kCorners);
    // The stored result differs from the one already delivered, so it has to go out again.
    EXPECT_FALSE(r.synced);

    // Running shown, then cleared, in exactly two notifications.
    EXPECT_EQ(runningSeen, (QList<bool>{true, false}));
    EXPECT_TRUE(store.rescanningIds().isEmpty());

    const QList<nlohmann::json> calls = layout.calls();
    ASSERT_EQ(calls.size(), 1);
    // The question count 3 is the length of the result's own key, not the 30 of the active
    // template. The corners are written with five decimals.
    const std::vector<std::string> args = calls[0]["args"];
    const std::vector<std::string> expected = {
        "--input",     original.imagePath.toStdString(),
        "--out-dir",   visionCacheDir().toStdString(),
        "--questions", "3",
        "--choices",   "5",
        "--corners",   "0.05000,0.05000,0.95000,0.05000,0.95000,0.95000,0.05000,0.95000"};
    EXPECT_EQ(args, expected);
}

TEST_F(StoreRescanTest, SecondRescanOfTheSameResultIsRefusedWhileTheFirstRuns) {
    layout.installEngine();
    nlohmann::json slow = FakeEngineLayout::okAnswer({{"detectedChoices", {0, 1, 2}}});
    slow["sleepMs"] = 400;
    layout.setScript(slow);

    // The task starts running when it is called, so the running state is already set on the next
    // line, before anything awaits it.
    QCoro::Task<bool> first = store.rescanWithCorners(kCorners, QStringLiteral("r1"));
    EXPECT_TRUE(store.isRescanning(QStringLiteral("r1")));
    QCoro::Task<bool> second = store.rescanWithCorners(kCorners, QStringLiteral("r1"));
    EXPECT_TRUE(second.isReady()) << "refused at once, without waiting for the engine";
    // Tasks can be moved but not copied, hence std::move when they are handed over.
    EXPECT_FALSE(test_support::awaitTask(std::move(second)));
    EXPECT_TRUE(test_support::awaitTask(std::move(first)));
    EXPECT_FALSE(store.isRescanning(QStringLiteral("r1")));
    EXPECT_EQ(layout.calls().size(), 1);
    // Both come from the first rescan, at its start and its end; the refused one must not notify.
    EXPECT_EQ(notifications, 2);
}

TEST_F(StoreRescanTest, EditsMadeWhileTheRescanRunsDoNotShiftIt) {
    layout.installEngine();
    nlohmann::json slow = FakeEngineLayout::okAnswer({{"detectedChoices", {0, 1, 2}}});
    slow["sleepMs"] = 300;
    layout.setScript(slow);
    QCoro::Task<bool> rescan = store.rescanWithCorners(kCorners, QStringLiteral("r1"));
    OmrSheetResult newer;
    newer.id = QStringLiteral("r0");
    // The new result goes to the front and pushes r1 from index 0 to 1 while the engine runs. The
    // answer has to be matched by id, because an index taken at the start would now hit r0.
    store.addResult(newer);
    EXPECT_TRUE(test_support::awaitTask(std::move(rescan)));
    ASSERT_EQ(store.results().size(), 2);
    EXPECT_EQ(store.results()[0].id, QStringLiteral("r0"));
    EXPECT_EQ(store.results()[1].id, QStringLiteral("r1"));
    EXPECT_EQ(store.results()[1].correctCount, 3);
}

TEST_F(StoreRescanTest, FailedRescansGiveFalseAndClearTheRunningState) {
    // failure: what the store keeps for the screen; only the engine's own sentence, never a guess.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString failure;
    };
    // The cases share one fixture, so their order matters: the first needs a layout without an
    // engine, and the last deletes the image for good. Rows without a failure text expect an empty
    // string, even after a case that left a sentence behind. The code decode_failed is turned into
    // a readable sentence, while "boom" from the failing engine is not passed on.
    const Case cases[] = {
        {"no engine installed", [] {}},
        {"engine cannot start",
         [this] {
             const QString engine = layout.writeFile(QStringLiteral("app/engine/bubblescope/") +
                                                         FakeEngineLayout::engineFileName(),
                                                     "not a program");
             QFile::setPermissions(engine, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         }},
        {"engine error",
         [this] {
             layout.installEngine();
             layout.setScript(FakeEngineLayout::answer({}, 1, QStringLiteral("boom")));
         }},
        {"status not ok",
         [this] {
             layout.installEngine();
             layout.setScript(FakeEngineLayout::answer({QStringLiteral("{\"status\":\"error\"}")}));
         }},
        {"no answer form on the page",
         [this] {
             layout.installEngine();
             layout.setScript(FakeEngineLayout::answer(
                 {QStringLiteral("{\"status\":\"no_form\",\"message\":\"Görselde cevap formu bulunamadı\"}")}));
         },
         QStringLiteral("Görselde cevap formu bulunamadı")},
        {"undecodable image",
         [this] {
             layout.installEngine();
             layout.setScript(FakeEngineLayout::answer(
                 {QStringLiteral("{\"status\":\"error\",\"message\":\"decode_failed\"}")}));
         },
         QStringLiteral("Görsel çözümlenemedi")},
        {"malformed output",
         [this] {
             layout.installEngine();
             layout.setScript(FakeEngineLayout::answer({QStringLiteral("not json")}));
         }},
        {"fractional choices",
         [this] {
             layout.installEngine();
             layout.setScript(FakeEngineLayout::okAnswer({{"detectedChoices", {0.5}}}));
         }},
        {"image file gone",
         [this] {
             layout.installEngine();
             layout.setScript(FakeEngineLayout::okAnswer());
             QFile::remove(original.imagePath);
         }},
    };
    for (const Case& c : cases) {
        c.arrange();
        notifications = 0;
        // Cleared per case, since the records of the previous rescan would otherwise add up.
        runningSeen.clear();
        EXPECT_FALSE(test_support::awaitTask(store.rescanWithCorners(kCorners, QStringLiteral("r1"))))
            << c.name;
        EXPECT_FALSE(store.isRescanning(QStringLiteral("r1"))) << c.name;
        // Even a rescan that cannot start an engine shows the running state and takes it back, so
        // a screen that follows it does not stay busy.
        EXPECT_EQ(runningSeen, (QList<bool>{true, false})) << c.name;
        const OmrSheetResult r = store.results().first();
        EXPECT_EQ(r.detectedChoices, original.detectedChoices) << c.name;
        // Nothing was replaced, so the result still equals what was delivered and keeps its flag.
        EXPECT_TRUE(r.synced) << c.name;
        EXPECT_EQ(store.rescanFailure(QStringLiteral("r1")), c.failure) << c.name;
    }
}

TEST_F(StoreRescanTest, ASuccessfulRescanForgetsTheLastFailure) {
    layout.installEngine();
    layout.setScript(FakeEngineLayout::answer(
        {QStringLiteral("{\"status\":\"no_form\",\"message\":\"Görselde cevap formu bulunamadı\"}")}));
    EXPECT_FALSE(test_support::awaitTask(store.rescanWithCorners(kCorners, QStringLiteral("r1"))));
    EXPECT_EQ(store.rescanFailure(QStringLiteral("r1")), QStringLiteral("Görselde cevap formu bulunamadı"));
    // Replaces the script for the next call on the same result; the success has to remove the
    // sentence stored by the first one.
    layout.setScript(FakeEngineLayout::okAnswer({{"detectedChoices", {0, 1, 2}}}));
    EXPECT_TRUE(test_support::awaitTask(store.rescanWithCorners(kCorners, QStringLiteral("r1"))));
    EXPECT_EQ(store.rescanFailure(QStringLiteral("r1")), QString());
}
