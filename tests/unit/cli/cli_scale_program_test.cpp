// velumo-cli as separate processes over one folder, as an exam office runs it on many machines:
// shards merged against one run, a run killed and resumed, and GNU parallel running the shards.
// The program is copied into a folder of its own with the stand-in engine in the engine's place;
// the stand-in answers each sheet with its own answers and records every start.

#include "tests/fakes/fake_engine/fake_engine_layout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr int kSheets = 9;

// Two digits with a leading zero, 3 giving ogrenci_03.png, keep text order equal to number order
// up to 99. allNames() relies on this when it is compared with sorted lists.
QString sheetName(int i) {
    return QStringLiteral("ogrenci_%1.png").arg(i, 2, 10, QLatin1Char('0'));
}

// GoogleTest builds a new fixture, and with it a new layout, for each test. Within one test the
// runs share that layout, so the log of engine starts grows and has to be read from a remembered
// position.
class CliScaleProgram : public ::testing::Test {
protected:
    void SetUp() override {
        FakeEngineLayout::ensureApplication();
        ASSERT_TRUE(QDir().mkpath(layout.workDir()));
        ASSERT_TRUE(QDir().mkpath(layout.root() + "/tmp"));
        program = QDir(layout.appDir()).filePath("velumo-cli");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELUMO_CLI_PATH), program));
        layout.installEngine();
        setEngineDelay(0);
        for (int i = 0; i < kSheets; ++i) {
            // The stand-in never decodes; the scanner only checks the PNG signature.
            layout.writeFile("sinav/" + sheetName(i),
                             QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x'));
        }
    }

    // Each sheet reads as its own student with its own answers, at a fixed processing time, so that
    // two runs give the same bytes and any change of order shows.
    void setEngineDelay(int sleepMs) {
        // Answers are keyed by sheet name, so they do not depend on the order or the process in
        // which sheets are read. A second call changes only the delay, which lets a later run be
        // compared with an earlier CSV.
        nlohmann::json byInput = nlohmann::json::object();
        for (int i = 0; i < kSheets; ++i) {
            nlohmann::json choices = nlohmann::json::array();
            for (int q = 0; q < 30; ++q) {
                // Counting from 0, sheet 0 leaves questions 5, 11, 17, 23 and 29 blank, and its
                // question 6 gets 1. Sheet 1 has the same pattern one question earlier. The
                // pattern repeats only after 30 steps, so no two of the nine sheets agree.
                choices.push_back((q * 7 + i) % 6 == 5 ? nlohmann::json(nullptr)
                                                       : nlohmann::json((q + i) % 5));
            }
            nlohmann::json step = FakeEngineLayout::okAnswer(
                {{"detectedChoices", choices},
                 {"processingMs", 40 + i},
                 {"studentNumber", QStringLiteral("2026%1").arg(i, 4, 10, QLatin1Char('0')).toStdString()}});
            step["sleepMs"] = sleepMs;
            byInput[sheetName(i).toStdString()] = step;
        }
        layout.setScript(FakeEngineLayout::okAnswer(), byInput);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", layout.root() + "/tmp");
        return env;
    }

    // Blocks until the program ends, up to two minutes. A crash or a signal returns -1, so it
    // cannot pass for exit code 0. If errors is given, it receives all of stderr for the failure
    // message.
    int run(const QString& executable, const QStringList& arguments, QString* errors = nullptr) {
        QProcess process;
        process.setWorkingDirectory(layout.workDir());
        process.setProcessEnvironment(environment());
        process.start(executable, arguments);
        EXPECT_TRUE(process.waitForFinished(120000)) << executable.toStdString() << " did not finish";
        const QString err = QString::fromUtf8(process.readAllStandardError());
        if (errors) {
            *errors = err;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    int cli(const QStringList& arguments, QString* errors = nullptr) {
        return run(program, arguments, errors);
    }

    QString folder() const { return layout.root() + "/sinav"; }
    QString work(const QString& name) const { return QDir(layout.workDir()).filePath(name); }
    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }
    // The sheet names of a part file's whole lines (none while it does not exist yet).
    static QStringList namesIn(const QString& path) {
        QFile file(path);
        QStringList names;
        if (!file.open(QIODevice::ReadOnly)) {
            return names;
        }
        QList<QByteArray> lines = file.readAll().split('\n');
        // split returns at least one element even for an empty file, so there is one to remove.
        // Two records and half a third give two names.
        lines.removeLast(); // after the last line break: empty, or a line still being written
        for (const QByteArray& line : lines) {
            if (!line.trimmed().isEmpty()) {
                names.append(QString::fromStdString(nlohmann::json::parse(line.toStdString())["name"]));
            }
        }
        return names;
    }
    // from is the number of starts counted before the run of interest. A sheet read twice is
    // listed twice.
    QStringList startedInputs(qsizetype from = 0) const {
        QStringList inputs;
        const QList<nlohmann::json> calls = layout.calls();
        for (qsizetype i = from; i < calls.size(); ++i) {
            inputs.append(QString::fromStdString(calls[i]["input"]));
        }
        return inputs;
    }
    // Gives the reference that sharded and resumed runs must match byte for byte. Ten line breaks
    // are expected, one for the header and nine for the sheets. It starts the engine too, so tests
    // take their start count after calling it.
    QByteArray oneRunCsv() {
        EXPECT_EQ(cli({"scan", folder(), "--out", work("one.csv")}), 0);
        const QByteArray csv = contents(work("one.csv"));
        EXPECT_EQ(csv.count('\n'), kSheets + 1);
        return csv;
    }
    static QStringList allNames() {
        QStringList names;
        for (int i = 0; i < kSheets; ++i) {
            names.append(sheetName(i));
        }
        return names;
    }

    FakeEngineLayout layout;
    QString program;
};

TEST_F(CliScaleProgram, ThreeShardsReadOneByOneAndMergedGiveTheCsvOfOneRun) {
    const QByteArray one = oneRunCsv();
    const qsizetype before = layout.calls().size();
    for (int k = 1; k <= 3; ++k) {
        QString errors;
        EXPECT_EQ(cli({"scan", folder(), "--shard", QStringLiteral("%1/3").arg(k), "--jobs", "2", "--format",
                       "jsonl", "--out", work(QStringLiteral("p%1.jsonl").arg(k))},
                      &errors),
                  0)
            << errors.toStdString();
    }
    QStringList read = startedInputs(before);
    read.sort();
    EXPECT_EQ(read, allNames()) << "the three shards read every sheet once between them";

    QString errors;
    // The parts are given as 2, 3, 1, so the right order cannot come from the order of the
    // arguments.
    EXPECT_EQ(
        cli({"merge", work("p2.jsonl"), work("p3.jsonl"), work("p1.jsonl"), "--out", work("merged.csv")},
            &errors),
        0)
        << errors.toStdString();
    EXPECT_EQ(contents(work("merged.csv")), one);
}

TEST_F(CliScaleProgram, ARunKilledAfterSomeSheetsAndResumedReadsEachSheetOnce) {
    const QByteArray one = oneRunCsv();
    // At 300 ms a sheet and one job, nine sheets need at least 2.7 s, long enough for the 20 ms
    // polling to catch the run midway.
    setEngineDelay(300);
    const qsizetype before = layout.calls().size();
    const QString part = work("part.jsonl");

    QProcess killed;
    killed.setWorkingDirectory(layout.workDir());
    killed.setProcessEnvironment(environment());
    killed.start(program, {"scan", folder(), "--jobs", "1", "--format", "jsonl", "--out", part});
    ASSERT_TRUE(killed.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (namesIn(part).size() < 3 && clock.elapsed() < 30000) {
        QThread::msleep(20);
    }
    killed.kill(); // SIGKILL: nothing gets to tidy up
    ASSERT_TRUE(killed.waitForFinished(10000));
    // Read again after the kill, as lines may have been added since the last poll.
    const QStringList finished = namesIn(part);
    ASSERT_GE(finished.size(), 3);
    ASSERT_LT(finished.size(), kSheets) << "the run was killed before its end";
    // Let the engine process that was running when the program died finish on its own.
    QThread::msleep(600);
    // Counted after a wait of twice the engine delay, so a start by the killed program is not
    // charged to the resumed one.
    const qsizetype resumedFrom = layout.calls().size();

    QString errors;
    // The resumed run continues the same file. A torn last line must not run into the next record,
    // or namesIn would fail to parse it below.
    EXPECT_EQ(cli({"scan", folder(), "--jobs", "1", "--format", "jsonl", "--resume", part}, &errors), 0)
        << errors.toStdString();
    for (const QString& name : startedInputs(resumedFrom)) {
        EXPECT_FALSE(finished.contains(name)) << name.toStdString() << " was read again after it was written";
    }
    QStringList inPart = namesIn(part);
    EXPECT_EQ(inPart.size(), kSheets);
    inPart.sort();
    EXPECT_EQ(inPart, allNames()) << "every sheet once in the part file";
    // One job means at most one sheet was started but not yet written at the kill, so ten starts
    // is the limit.
    EXPECT_LE(startedInputs(before).size(), kSheets + 1) << "at most the sheet in progress at the kill twice";

    EXPECT_EQ(cli({"merge", part, "--out", work("merged.csv")}, &errors), 0) << errors.toStdString();
    EXPECT_EQ(contents(work("merged.csv")), one);
}

TEST_F(CliScaleProgram, GnuParallelRunningTheThreeShardsGivesTheSameMerge) {
    const QByteArray one = oneRunCsv();
    const QString parallel = QStandardPaths::findExecutable("parallel");
    ASSERT_FALSE(parallel.isEmpty()) << "GNU parallel (Debian package parallel) is needed";
    QString errors;
    // GNU parallel puts each of 1, 2 and 3 in place of {}, so one job gets --shard 2/3 and
    // part2.jsonl. All three run at once, and the first failure stops the others and makes the
    // exit code non-zero.
    EXPECT_EQ(run(parallel,
                  {"--will-cite", "--halt", "now,fail=1", "-j", "3", program, "scan", folder(), "--shard",
                   "{}/3", "--format", "jsonl", "--out", work("part{}.jsonl"), ":::", "1", "2", "3"},
                  &errors),
              0)
        << errors.toStdString();
    EXPECT_EQ(cli({"merge", work("part1.jsonl"), work("part2.jsonl"), work("part3.jsonl"), "--out",
                   work("merged.csv")},
                  &errors),
              0)
        << errors.toStdString();
    EXPECT_EQ(contents(work("merged.csv")), one);
}

} // namespace
