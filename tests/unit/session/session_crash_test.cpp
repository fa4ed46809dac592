// A program killed with SIGKILL at a random point while it saves leaves a sound database that holds
// every result whose change had returned, and nothing half-written.

#include "session_fixtures.h"

#include <QProcess>
#include <QSet>
#include <QThread>
#include <random>

using namespace session_test;

TEST(SessionCrashSafety, KilledAtRandomPointsTheDatabaseHoldsEveryCommittedResult) {
    QTemporaryDir data;
    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMs(20, 400);
    SCOPED_TRACE("seed " + std::to_string(seed));

    QStringList committed;
    for (int run = 0; run < 6; ++run) {
        QProcess writer;
        writer.start(QStringLiteral(VELUMO_SESSION_CRASH_WRITER),
                     {data.path(), QStringLiteral("run%1").arg(run)});
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(writer.waitForReadyRead(10000)) << writer.readAllStandardError().toStdString();
        const int delay = delayMs(random);
        QThread::msleep(static_cast<unsigned long>(delay));
        ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished(10000));
        QStringList lines =
            QString::fromUtf8(writer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeFirst(), QStringLiteral("ready"));
        committed += lines;

        SqliteConnection connection;
        QString integrity;
        ASSERT_FALSE(SqliteConnection::open(sessionDatabasePath(data.path()), false, connection));
        ASSERT_FALSE(connection.queryText("PRAGMA integrity_check", integrity));
        EXPECT_EQ(integrity, QStringLiteral("ok")) << "run " << run << " after " << delay << " ms";
        connection.close();

        SessionOpening::Outcome outcome{};
        auto store = storeOn(data.path(), &outcome);
        ASSERT_EQ(outcome, SessionOpening::Outcome::opened) << store->sessionNotice().toStdString();
        QSet<QString> stored;
        QList<QSet<int>> numbersByRun(run + 1);
        for (const OmrSheetResult& r : store->results()) {
            stored.insert(r.id);
            // Every row is a whole result.
            const int n = r.id.section(QLatin1Char('-'), 1).toInt();
            expectSameResult(r, fullResult(r.id, n));
            numbersByRun[r.id.section(QLatin1Char('-'), 0, 0).mid(3).toInt()].insert(n);
        }
        for (const QString& id : committed) {
            EXPECT_TRUE(stored.contains(id))
                << id.toStdString() << " was committed, missing after run " << run;
        }
        // Each run's rows are its first m results with no gap, and a batch of three is there whole or
        // not at all: m is 4k (after a batch) or 4k + 1 (after a single result).
        for (int k = 0; k <= run; ++k) {
            const qsizetype m = numbersByRun[k].size();
            for (int n = 0; n < m; ++n) {
                EXPECT_TRUE(numbersByRun[k].contains(n)) << "run" << k << "-" << n << " missing among " << m;
            }
            EXPECT_TRUE(m % 4 == 0 || m % 4 == 1) << "run" << k << " holds " << m << " results";
        }
        EXPECT_GE(stored.size(), committed.size());
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_FALSE(committed.isEmpty()) << "the writer was always killed before it saved anything";
}
