// velumo-cli session info|export|clear over the program's database.

#include "session_fixtures.h"
#include "tests/support/await_task.h"
#include "tools/cli/cli_session_command.h"

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

using namespace session_test;

namespace {

struct Captured {
    QByteArray out;
    QByteArray err;
    CliConsole console() {
        return CliConsole{.writeOut = [this](const QByteArray& b) { out += b; },
                          .writeErr = [this](const QByteArray& b) { err += b; }};
    }
};

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

CliRun session(const QString& dataDir, const QStringList& arguments) {
    Captured captured;
    const int status = test_support::awaitTask(runSessionCommand(arguments, captured.console(), dataDir));
    return CliRun{status, QString::fromUtf8(captured.out), QString::fromUtf8(captured.err)};
}

void keepTwoResults(const QString& dataDir) {
    auto store = storeOn(dataDir);
    store->selectTemplate(QStringLiteral("lgs-omr97"));
    store->updateWebhook(QStringLiteral("https://okul.example/hook"), QStringLiteral("gizli"));
    store->addResult(fullResult(QStringLiteral("older"), 1));
    store->addResult(fullResult(QStringLiteral("newer"), 2));
}

} // namespace

TEST(CliSession, InfoTellsWhatIsKeptAndNeverTheToken) {
    QTemporaryDir data;
    keepTwoResults(data.path());
    const CliRun run = session(data.path(), {QStringLiteral("info")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    for (const char* part :
         {"Sonuç: 2", "Etkin şablon: lgs-omr97", "Webhook: https://okul.example/hook", "session.sqlite"}) {
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(part))) << part << "\n" << run.out.toStdString();
    }
    EXPECT_FALSE(run.out.contains(QStringLiteral("gizli")));
}

TEST(CliSession, ExportWritesTheKeptResultsNewestFirst) {
    QTemporaryDir data;
    keepTwoResults(data.path());
    const CliRun run = session(data.path(), {QStringLiteral("export"), QStringLiteral("--format=json")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const auto exported = nlohmann::ordered_json::parse(run.out.toStdString());
    ASSERT_TRUE(exported.contains("sheets")) << exported.dump(2);
    ASSERT_EQ(exported["sheets"].size(), 2u);
    EXPECT_EQ(exported["sheets"][0]["id"], "newer");
    EXPECT_EQ(exported["sheets"][1]["id"], "older");
    EXPECT_EQ(exported["sheets"][0]["templateId"], "lgs-omr97");
}

TEST(CliSession, ClearNeedsYesAndKeepsTemplatesAndSettings) {
    QTemporaryDir data;
    keepTwoResults(data.path());
    CliRun run = session(data.path(), {QStringLiteral("clear")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(storeOn(data.path())->results().size(), 2);

    run = session(data.path(), {QStringLiteral("clear"), QStringLiteral("--yes")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("2 sonuç silindi")));
    auto store = storeOn(data.path());
    EXPECT_TRUE(store->results().isEmpty());
    EXPECT_EQ(store->activeTemplateId(), QStringLiteral("lgs-omr97"));
}

TEST(CliSession, LeavesALockedDamagedOrMissingDatabaseAsItIs) {
    QTemporaryDir data;
    {
        keepTwoResults(data.path());
        auto running = storeOn(data.path());
        const CliRun locked = session(data.path(), {QStringLiteral("clear"), QStringLiteral("--yes")});
        EXPECT_EQ(locked.status, 1);
        EXPECT_TRUE(locked.err.contains(QStringLiteral("başka bir Velumo"))) << locked.err.toStdString();
    }
    EXPECT_EQ(storeOn(data.path())->results().size(), 2);

    QTemporaryDir damagedDir;
    const QString path = sessionDatabasePath(damagedDir.path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("bozuk").repeated(1000));
    file.close();
    const CliRun damaged = session(damagedDir.path(), {QStringLiteral("info")});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_TRUE(damaged.err.contains(QStringLiteral("bozuk"))) << damaged.err.toStdString();
    EXPECT_EQ(QDir(damagedDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("session.sqlite")});

    QTemporaryDir empty;
    const CliRun absent = session(empty.path(), {QStringLiteral("info")});
    EXPECT_EQ(absent.status, 0);
    EXPECT_TRUE(absent.err.contains(QStringLiteral("Kayıtlı oturum yok")));
    EXPECT_TRUE(QDir(empty.path()).entryList(QDir::Files).isEmpty());

    for (const QStringList& wrong : {QStringList{}, QStringList{QStringLiteral("drop")},
                                     QStringList{QStringLiteral("export"), QStringLiteral("--format=xls")},
                                     QStringList{QStringLiteral("info"), QStringLiteral("--yes")}}) {
        EXPECT_EQ(session(empty.path(), wrong).status, 2) << wrong.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(CliSession, FindsTheProgramsDataFolder) {
    test_support::ensureCoreApplication();
    QCoreApplication::setApplicationName(QStringLiteral("velumo-cli"));
    qputenv("VELUMO_DATA_DIR", "/srv/velumo-verileri");
    EXPECT_EQ(velumo::session::sessionDataDir(), QStringLiteral("/srv/velumo-verileri"));
    qunsetenv("VELUMO_DATA_DIR");
    // Only the path is asked for; nothing is made there.
    EXPECT_TRUE(velumo::session::sessionDataDir().endsWith(QStringLiteral("/Velumo")))
        << velumo::session::sessionDataDir().toStdString();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("velumo-cli"));
}
