/*
 * Runs the folder scanner's stream of per-file reports against a fake engine whose answers and
 * sleep times are scripted by the tests. A coroutine gathers the reports while awaitTask waits for
 * it, and the engine's log of calls and of start and end events then shows which files were begun
 * and how many ran at once. The script must be set before streaming starts, and the expected
 * counts rest on the differences between the sleep times.
 */
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The file list and template are taken by value so that they live in the coroutine's frame across
// suspensions; the scanner is only pointed to and must outlive the task. A stopAfter of 0 reads
// the stream to its end.
QCoro::Task<QList<BatchScanFileProgress>> collectStream(const BatchFolderScannerSource* scanner,
                                                        QStringList files, ExamTemplate examTemplate,
                                                        int stopAfter) {
    QList<BatchScanFileProgress> reports;
    QCoro::AsyncGenerator<BatchScanFileProgress> stream = scanner->streamFiles(files, examTemplate);
    auto it = co_await stream.begin();
    while (it != stream.end()) {
        reports.append(*it);
        if (stopAfter > 0 && reports.size() >= stopAfter) {
            // Leaving early destroys the stream when the coroutine returns, even though engine
            // processes may still be running.
            break;
        }
        co_await ++it;
    }
    co_return reports;
}

// Runs an event loop instead of sleeping, so that Qt can still deliver timers and process signals
// meanwhile.
void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class BatchFileStream : public ::testing::Test {
protected:
    void SetUp() override {
        FakeEngineLayout::ensureApplication();
        layout.installEngine();
    }

    QStringList jpegs(int count) {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            // Four bytes are enough here, as the answers come from the script and not from a
            // picture.
            files << layout.writeFile(QStringLiteral("sheets/s%1.jpg").arg(i),
                                      QByteArray::fromHex("FFD8FFE0"));
        }
        return files;
    }

    QList<BatchScanFileProgress> stream(const QStringList& files, int engineJobs, int stopAfter = 0) {
        // The scanner lives until the awaited task has finished, then goes away on return, also
        // after an early stop.
        const BatchFolderScannerSource scanner(VisionEngineResolver(layout.appDir(), layout.workDir()), 4,
                                               engineJobs);
        return test_support::awaitTask(collectStream(&scanner, files, examTemplate, stopAfter));
    }

    FakeEngineLayout layout;
    ExamTemplate examTemplate{.templateId = QStringLiteral("t"),
                              .templateTitle = QStringLiteral("Deneme"),
                              .questionCount = 3,
                              .choiceCount = 5,
                              .answerKey = {1, 0, 2}};
};

TEST(BatchFileStreamJobs, TheEngineProcessCountIsTheScannersOwn) {
    // Counts below one are raised to one, so 0 and -2 both give 1, while 15 passes through
    // unchanged.
    const std::pair<int, int> cases[] = {{1, 1}, {3, 3}, {15, 15}, {0, 1}, {-2, 1}};
    for (const auto& [jobs, size] : cases) {
        EXPECT_EQ(BatchFolderScannerSource(VisionEngineResolver(), 4, jobs).batchSize(true), size) << jobs;
    }
    EXPECT_EQ(BatchFolderScannerSource().batchSize(true), BatchFolderScannerSource::kDefaultEngineJobs);
}

TEST_F(BatchFileStream, EveryEngineStaysBusyAndReportsKeepTheFileOrder) {
    const QStringList files = jpegs(8);
    nlohmann::json quick = FakeEngineLayout::okAnswer({{"detectedChoices", {1, 0, 2}}});
    quick["sleepMs"] = 60;
    nlohmann::json slow = quick;
    // While s0 sleeps 700 ms, the other two workers share seven files of 60 ms each, about four
    // rounds or 240 ms of sleep, so all should start before s0 ends.
    slow["sleepMs"] = 700;
    layout.setScript(quick, {{"s0.jpg", slow}});

    const QList<BatchScanFileProgress> reports = stream(files, 3);
    ASSERT_EQ(reports.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(reports[i].fileName, QStringLiteral("s%1.jpg").arg(i)) << "reports stay in file order";
        EXPECT_EQ(reports[i].index, i + 1);
        EXPECT_EQ(reports[i].total, 8);
        ASSERT_TRUE(reports[i].result);
        EXPECT_EQ(reports[i].result->correctCount, 3);
    }

    // Replays the log: a start raises the running count and any other event lowers it, so its peak
    // is the largest number of engines at work together.
    int running = 0;
    int most = 0;
    int startedBeforeSlowEnded = 0;
    bool slowEnded = false;
    for (const QString& event : layout.events()) {
        if (event.startsWith(QStringLiteral("start"))) {
            most = std::max(most, ++running);
            startedBeforeSlowEnded += slowEnded ? 0 : 1;
        } else {
            --running;
            slowEnded = slowEnded || event == QStringLiteral("end s0.jpg");
        }
    }
    EXPECT_EQ(most, 3) << "never more engine processes than asked for";
    // In batches of three the slow first file would hold back every file after the third.
    EXPECT_EQ(startedBeforeSlowEnded, 8) << layout.events().join(", ").toStdString();
}

TEST_F(BatchFileStream, StoppingStartsNoFurtherFileAndLetsTheStartedOnesFinish) {
    const QStringList files = jpegs(10);
    nlohmann::json step = FakeEngineLayout::okAnswer();
    step["sleepMs"] = 150;
    nlohmann::json slower = step;
    slower["sleepMs"] = 300;
    layout.setScript(step, {{"s1.jpg", slower}});

    // The first report, for s0, comes after about 150 ms and ends the stream. By then s1 has about
    // 150 ms left and s2 is just starting, so the wait of 700 ms covers both.
    EXPECT_EQ(stream(files, 2, 1).size(), 1);
    // The scanner and the stream are gone; the engine processes still running must end cleanly.
    wait(700);
    // s0 and s1 at first; the worker that finished s0 took s2 before the listener stopped.
    EXPECT_EQ(layout.calls().size(), 3) << layout.events().join(", ").toStdString();
    // As many ends as calls shows that no started engine was cut off midway.
    EXPECT_EQ(layout.events().filter(QStringLiteral("end")).size(), 3);
}

TEST_F(BatchFileStream, AStopRequestReportsEveryStartedFileInOrderAndStartsNoMore) {
    const QStringList files = jpegs(8);
    nlohmann::json step = FakeEngineLayout::okAnswer();
    step["sleepMs"] = 100;
    layout.setScript(step);
    const BatchFolderScannerSource scanner(VisionEngineResolver(layout.appDir(), layout.workDir()), 4, 3);
    bool stop = false;
    // The captures live in the lambda object, not in the coroutine's frame, so the lambda is kept
    // in a named variable that outlasts the awaited task.
    const auto collect = [&]() -> QCoro::Task<QList<BatchScanFileProgress>> {
        QList<BatchScanFileProgress> reports;
        QCORO_FOREACH(const BatchScanFileProgress& report,
                      scanner.streamFiles(files, examTemplate, [&stop] { return stop; })) {
            reports.append(report);
            stop = true; // Ctrl-C while the first files are being read
        }
        co_return reports;
    };
    const QList<BatchScanFileProgress> reports = test_support::awaitTask(collect());
    // Three ran at once; the one whose worker came free first had taken the fourth before the stop.
    const qsizetype started = layout.calls().size();
    // Only bounds are checked, since how many files start before the stop is seen depends on
    // timing.
    EXPECT_GE(started, 3);
    EXPECT_LT(started, files.size()) << "the stop request started no further file";
    ASSERT_EQ(reports.size(), started) << "every started file is reported, none after";
    for (qsizetype i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].index, i + 1);
        EXPECT_TRUE(reports[i].result.has_value());
    }
}

} // namespace
