// What happens when the session database cannot be used as it is: held by another Velumo, damaged,
// written by a newer Velumo, on a full disk, or in a folder that cannot be made.

#include "app/session/session_schema.h"
#include "session_fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <unistd.h>

using namespace session_test;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Runs SQL on a database file outside any store.
void runSql(const QString& path, const char* sql) {
    SqliteConnection connection;
    ASSERT_FALSE(SqliteConnection::open(path, true, connection));
    const auto failure = connection.exec(sql);
    ASSERT_FALSE(failure) << failure->message.toStdString();
}

QString integrityOf(const QString& path) {
    SqliteConnection connection;
    QString answer;
    if (SqliteConnection::open(path, false, connection) ||
        connection.queryText("PRAGMA integrity_check", answer)) {
        return QStringLiteral("cannot open");
    }
    return answer;
}

void expectDefaults(const VelumoStore& store) {
    EXPECT_EQ(store.templates().size(), 3);
    EXPECT_EQ(store.activeTemplateId(), QStringLiteral("fizik-ktt04"));
    EXPECT_EQ(store.themeMode(), VelumoStore::ThemeMode::light);
    EXPECT_TRUE(store.results().isEmpty());
    EXPECT_TRUE(store.webhookUrl().isEmpty());
}

} // namespace

TEST(SessionFaults, ASecondProgramOnTheSameDatabaseKeepsToMemory) {
    QTemporaryDir data;
    auto first = storeOn(data.path());
    first->addResult(fullResult(QStringLiteral("first")));

    SessionOpening::Outcome outcome{};
    auto second = storeOn(data.path(), &outcome);
    EXPECT_EQ(outcome, SessionOpening::Outcome::locked);
    EXPECT_FALSE(second->sessionKept());
    EXPECT_TRUE(second->sessionNotice().contains(QStringLiteral("başka bir Velumo")))
        << second->sessionNotice().toStdString();
    expectDefaults(*second);
    second->addResult(fullResult(QStringLiteral("second")));
    EXPECT_EQ(second->results().size(), 1);

    first->addResult(fullResult(QStringLiteral("first-2")));
    EXPECT_TRUE(first->sessionNotice().isEmpty());
    first.reset();
    auto third = storeOn(data.path(), &outcome);
    EXPECT_EQ(outcome, SessionOpening::Outcome::opened);
    ASSERT_EQ(third->results().size(), 2);
    EXPECT_EQ(third->results()[0].id, QStringLiteral("first-2"));
    EXPECT_EQ(third->results()[1].id, QStringLiteral("first"));
}

TEST(SessionFaults, ADamagedFileIsSetAsideAndANewSessionStarts) {
    const struct {
        const char* what;
        std::function<void(const QString& path)> damage;
        bool unreadable = false;
    } cases[] = {
        {"not a database",
         [](const QString& path) {
             writeFile(path, QByteArray("Bu bir veritabanı değil.\n").repeated(300));
         }},
        {"another program's database",
         [](const QString& path) { runSql(path, "CREATE TABLE notes(text TEXT)"); }},
        {"a result record that is not JSON",
         [](const QString& path) {
             storeOn(QFileInfo(path).absolutePath())->addResult(fullResult(QStringLiteral("r")));
             runSql(path, "UPDATE results SET record = '{\"id\": '");
         }},
        {"a cut-off file",
         [](const QString& path) {
             {
                 auto store = storeOn(QFileInfo(path).absolutePath());
                 for (int i = 0; i < 40; ++i) {
                     store->addResult(fullResult(QStringLiteral("r%1").arg(i), i));
                 }
             }
             QFile file(path);
             ASSERT_TRUE(file.resize(file.size() / 2));
         }},
        {"an unreadable file",
         [](const QString& path) {
             storeOn(QFileInfo(path).absolutePath())->addResult(fullResult(QStringLiteral("r")));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir data;
        const QString path = sessionDatabasePath(data.path());
        c.damage(path);
        const QByteArray damaged = fileBytes(path);
        if (c.unreadable) {
            if (geteuid() == 0) {
                continue; // root reads every file
            }
            QFile::setPermissions(path, QFileDevice::Permissions{});
        }

        SessionOpening opening = openSessionDatabase(data.path());
        ASSERT_EQ(opening.outcome, SessionOpening::Outcome::setAside);
        QFile::setPermissions(opening.setAsidePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(fileBytes(opening.setAsidePath), damaged);
        EXPECT_TRUE(opening.notice.contains(QDir::toNativeSeparators(opening.setAsidePath)))
            << opening.notice.toStdString();
        ASSERT_TRUE(opening.keeper);
        VelumoStore store;
        store.attachSession(std::move(opening.keeper));
        expectDefaults(store);
        store.addResult(fullResult(QStringLiteral("new")));
        EXPECT_TRUE(store.sessionNotice().isEmpty());
    }
}

TEST(SessionFaults, ADatabaseOfANewerVelumoIsLeftUntouched) {
    QTemporaryDir data;
    const QString path = sessionDatabasePath(data.path());
    storeOn(data.path())->addResult(fullResult(QStringLiteral("from-newer")));
    runSql(path, "PRAGMA user_version = 7");
    const QByteArray before = fileBytes(path);

    SessionOpening::Outcome outcome{};
    auto store = storeOn(data.path(), &outcome);
    EXPECT_EQ(outcome, SessionOpening::Outcome::newerSchema);
    EXPECT_FALSE(store->sessionKept());
    EXPECT_TRUE(store->sessionNotice().contains(QStringLiteral("daha yeni")))
        << store->sessionNotice().toStdString();
    expectDefaults(*store);
    store->addResult(fullResult(QStringLiteral("here")));
    store->setThemeMode(VelumoStore::ThemeMode::dark);
    store.reset();
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), QStringList{QStringLiteral("session.sqlite")});
}

TEST(SessionFaults, AnOlderEmptyFileIsBroughtUpToTheCurrentSchema) {
    QTemporaryDir data;
    const QString path = sessionDatabasePath(data.path());
    runSql(path, "PRAGMA user_version = 0");
    SessionOpening::Outcome outcome{};
    storeOn(data.path(), &outcome)->addResult(fullResult(QStringLiteral("r")));
    EXPECT_EQ(outcome, SessionOpening::Outcome::opened);
    SqliteConnection connection;
    qint64 version = 0;
    ASSERT_FALSE(SqliteConnection::open(path, false, connection));
    ASSERT_FALSE(connection.queryInteger("PRAGMA user_version", version));
    EXPECT_EQ(version, kSessionSchemaVersion);
}

TEST(SessionFaults, AFullDiskKeepsTheChangeInMemoryAndDamagesNothingSaved) {
    QTemporaryDir data;
    QTemporaryDir cache;
    const QString path = sessionDatabasePath(data.path());
    QList<OmrSheetResult> savedBefore;
    QString flatPath;
    {
        auto store = storeOn(data.path(), nullptr, SessionOpenOptions{.pageLimit = 16});
        int added = 0;
        while (store->sessionNotice().isEmpty() && added < 200) {
            savedBefore = store->results();
            OmrSheetResult r = fullResult(QStringLiteral("r%1").arg(added), added);
            flatPath = cache.filePath(QStringLiteral("mob_flat_%1.jpg").arg(added));
            writeFile(flatPath, "jpeg");
            r.flatImagePath = flatPath;
            store->addResult(r);
            ++added;
        }
        ASSERT_LT(added, 200) << "the page limit never filled the database";
        EXPECT_TRUE(store->sessionNotice().contains(QStringLiteral("disk dolu")))
            << store->sessionNotice().toStdString();
        EXPECT_TRUE(store->sessionNotice().contains(QStringLiteral("kaydedilemedi")));
        // The change stays in memory, its image where the reader left it.
        EXPECT_EQ(store->results().size(), savedBefore.size() + 1);
        EXPECT_EQ(store->results().first().flatImagePath, flatPath);
        EXPECT_TRUE(QFileInfo::exists(flatPath));
        // A batch that does not fit is not saved in part either; an edit of the unsaved result says so.
        store->addResults({fullResult(QStringLiteral("b1")), fullResult(QStringLiteral("b2"))});
        store->updateSheetMetadata(store->results()[2].id, QStringLiteral("1"), QStringLiteral("x"),
                                   QStringLiteral("A"));
        EXPECT_TRUE(store->sessionNotice().contains(QStringLiteral("kaydedilemedi")));
    }
    EXPECT_EQ(integrityOf(path), QStringLiteral("ok"));
    auto again = storeOn(data.path());
    expectSameResults(again->results(), savedBefore);
}

TEST(SessionFaults, AFolderThatCannotBeMadeKeepsToMemory) {
    QTemporaryDir data;
    writeFile(data.filePath(QStringLiteral("blocked")), "a file where the folder should be");
    SessionOpening::Outcome outcome{};
    auto store = storeOn(data.filePath(QStringLiteral("blocked/velumo")), &outcome);
    EXPECT_EQ(outcome, SessionOpening::Outcome::unavailable);
    EXPECT_FALSE(store->sessionKept());
    EXPECT_TRUE(store->sessionNotice().contains(QStringLiteral("açılamadı")))
        << store->sessionNotice().toStdString();
    store->addResult(fullResult(QStringLiteral("r")));
    EXPECT_EQ(store->results().size(), 1);
}

TEST(SessionFaults, AFolderMadeForTheSessionIsItsOwnersAlone) {
    QTemporaryDir parent;
    const QString made = parent.filePath(QStringLiteral("velumo"));
    auto store = storeOn(made);
    store->addResult(fullResult(QStringLiteral("r")));
    EXPECT_EQ(QFileInfo(made).permissions() & (QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    // A folder the user already had (and perhaps shares on purpose) keeps the permissions it has.
    const QString existing = parent.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(existing));
    ASSERT_TRUE(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
    auto second = storeOn(existing);
    EXPECT_TRUE(QFileInfo(existing).permissions() & QFileDevice::ReadOther);
}
