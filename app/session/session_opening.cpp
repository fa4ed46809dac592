/*
 * Turns a data folder into either a keeper on its SQLite session or an outcome with a notice that
 * says why there is none. openSessionDatabase() prepares the folder and calls attempt(), which
 * locks, checks, migrates and reads the file in that order and answers with the Attempt variant. A
 * Damaged answer leads to setAside() and one second attempt, unless the options forbid repair. The
 * lock taken in attempt() goes with the connection into the keeper, so it outlasts the opening.
 */
#include "app/session/session_opening.h"

#include "app/session/session_record_codec.h"
#include "app/session/session_schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <variant>

namespace {

// Why an attempt did not give a keeper.
struct Damaged {};
struct Locked {};
struct Newer {
    qint64 version = 0;
};
struct Unavailable {
    QString reason;
};
using Attempt = std::variant<std::unique_ptr<SqliteSessionKeeper>, Damaged, Locked, Newer, Unavailable>;

// Busy and damaged are told apart from the rest because they get their own outcomes; what remains
// becomes Unavailable with the error's own text, which ends up inside the notice.
Attempt classify(const SqliteError& error) {
    if (error.isBusy()) {
        return Locked{};
    }
    if (error.isDamaged()) {
        return Damaged{};
    }
    return Unavailable{error.userText()};
}

Attempt attempt(const QString& dataDir, const SessionOpenOptions& options) {
    const QString path = sessionDatabasePath(dataDir);
    // A missing file and an empty one both have size 0, so neither counts as existing: failing to
    // open them is a matter of the folder, not of a damaged session.
    const bool existed = QFileInfo(path).size() > 0;
    SqliteConnection connection;
    if (auto failure = SqliteConnection::open(path, true, connection)) {
        // A file that exists and cannot be opened is unreadable; set aside like a damaged one.
        return existed && failure->code == SQLITE_CANTOPEN ? Attempt(Damaged{}) : classify(*failure);
    }
    // Held for the whole run: a second program finds the database busy instead of writing beside
    // this one. Set before the first read, so that WAL runs without shared memory.
    connection.exec("PRAGMA locking_mode = EXCLUSIVE");
    sqlite3_busy_timeout(connection.handle(), options.busyWaitMs);
    // Takes the lock at once instead of at the first write, so a second program is noticed here,
    // after at most busyWaitMs. In exclusive locking mode the COMMIT below does not give the lock
    // back.
    if (auto failure = connection.exec("BEGIN EXCLUSIVE")) {
        return classify(*failure);
    }
    qint64 applicationId = 0;
    qint64 version = 0;
    qint64 objects = 0;
    // Read inside the transaction, before anything is written, because these three values decide
    // whether the file may be touched at all.
    for (const auto& [sql, into] :
         {std::pair{"PRAGMA application_id", &applicationId}, std::pair{"PRAGMA user_version", &version},
          std::pair{"SELECT count(*) FROM sqlite_master", &objects}}) {
        if (auto failure = connection.queryInteger(sql, *into)) {
            return classify(*failure);
        }
    }
    // The transaction has to end here: SQLite does not change the journal mode or the synchronous
    // setting inside one.
    if (auto failure = connection.exec("COMMIT")) {
        return classify(*failure);
    }
    // A new file has no objects and a mark of 0, so it must pass; the mark counts only once the
    // file contains something.
    if (objects > 0 && applicationId != kSessionApplicationId) {
        return Damaged{}; // another program's database
    }
    // Comes before the journal mode and the migration, since both can write to the file. With a
    // schema version of 1, a file stamped 2 gives Newer{2} and keeps its content.
    if (version > kSessionSchemaVersion) {
        return Newer{version};
    }
    QString journal;
    if (auto failure = connection.queryText("PRAGMA journal_mode = WAL", journal)) {
        return classify(*failure);
    }
    // In WAL mode, FULL syncs the log at each commit, so a committed change survives a power cut;
    // NORMAL could lose the latest ones.
    if (auto failure = connection.exec("PRAGMA synchronous = FULL")) {
        return classify(*failure);
    }
    // Set ahead of the migration, so that creating the tables is already subject to the limit.
    if (options.pageLimit) {
        connection.exec(("PRAGMA max_page_count = " + std::to_string(*options.pageLimit)).c_str());
    }
    QString check;
    // SQLite answers with the single word "ok" or with descriptions of what is wrong. The check
    // precedes the migration so that no tables are altered in a file with broken pages.
    if (auto failure = connection.queryText("PRAGMA quick_check", check)) {
        return classify(*failure);
    }
    if (check != QStringLiteral("ok")) {
        return Damaged{};
    }
    // The cast cannot overflow upwards, because versions above kSessionSchemaVersion have already
    // returned. A new file arrives as version 0 and gets its tables here.
    if (auto failure = migrateSessionSchema(connection, static_cast<int>(version))) {
        return classify(*failure);
    }
    SessionSnapshot snapshot;
    // Two kinds of failure meet here: SQLite errors are returned, while a record that the codec
    // refuses is thrown. The latter means a sound file with unusable content, hence Damaged.
    try {
        if (auto failure = readSessionSnapshot(connection, snapshot)) {
            return classify(*failure);
        }
    } catch (const SessionRecordError&) {
        return Damaged{};
    }
    return std::make_unique<SqliteSessionKeeper>(
        std::move(connection), path, SessionImageFolder(sessionImagesPath(dataDir)),
        std::move(snapshot));
}

// Renames the database and its journals to "session.bozuk-<time>.sqlite"; the new name, or empty.
QString setAside(const QString& dataDir) {
    const QString path = sessionDatabasePath(dataDir);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = QDir(dataDir).filePath(QStringLiteral("session.bozuk-%1.sqlite").arg(stamp));
    // Two files set aside within the same second would share a stamp; the second gets "-2", the
    // next "-3".
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = QDir(dataDir).filePath(QStringLiteral("session.bozuk-%1-%2.sqlite").arg(stamp).arg(n));
    }
    if (!QFile::rename(path, target)) {
        return {};
    }
    // SQLite finds a journal by the database's name plus a suffix, so the journals take the new
    // name too. Left behind, they would lie beside the new database made under the old name.
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QLatin1String(journal);
        if (QFileInfo::exists(side)) {
            QFile::rename(side, target + QLatin1String(journal));
        }
    }
    return target;
}

QString unavailableNotice(const QString& reason) {
    return QStringLiteral("Oturum veritabanı açılamadı (%1). Bu oturumda yapılanlar kaydedilmeyecek.")
        .arg(reason);
}

} // namespace

QString sessionDatabasePath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("session.sqlite"));
}

QString sessionImagesPath(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("images"));
}

SessionOpening openSessionDatabase(const QString& dataDir, const SessionOpenOptions& options) {
    // The outcome starts as unavailable, so the paths below that set only a notice report that.
    // Whether the folder exists must be asked before mkpath() creates it; the permissions of a
    // folder that was already there are left alone.
    SessionOpening opening;
    // The session holds students' names and T.C. numbers: a folder made here is its owner's alone.
    const bool madeHere = !dataDir.isEmpty() && !QFileInfo::exists(dataDir);
    if (dataDir.isEmpty() || !QDir().mkpath(dataDir)) {
        opening.notice =
            unavailableNotice(QStringLiteral("klasör oluşturulamadı: ") + QDir::toNativeSeparators(dataDir));
        return opening;
    }
    if (madeHere) {
        QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Has to precede attempt(), which would build a new database where none exists.
    if (!options.repair && !QFileInfo::exists(sessionDatabasePath(dataDir))) {
        opening.outcome = SessionOpening::Outcome::absent;
        opening.notice = QStringLiteral("Kayıtlı oturum yok: %1")
                             .arg(QDir::toNativeSeparators(sessionDatabasePath(dataDir)));
        return opening;
    }
    Attempt first = attempt(dataDir, options);
    if (std::holds_alternative<Damaged>(first) && !options.repair) {
        opening.outcome = SessionOpening::Outcome::damaged;
        opening.notice =
            QStringLiteral("Oturum veritabanı bozuk: %1. Velumo bir sonraki açılışında onu kenara koyup "
                           "yeni bir oturum başlatır.")
                .arg(QDir::toNativeSeparators(sessionDatabasePath(dataDir)));
        return opening;
    }
    if (std::holds_alternative<Damaged>(first)) {
        opening.setAsidePath = setAside(dataDir);
        if (opening.setAsidePath.isEmpty()) {
            opening.notice = unavailableNotice(QStringLiteral("dosya bozuk ve kenara konamadı"));
            return opening;
        }
        // The old name is free now, so this attempt starts on a new file. If it fails too, the new
        // reason falls through to the branches below; there is no third try.
        first = attempt(dataDir, options);
        if (auto* keeper = std::get_if<std::unique_ptr<SqliteSessionKeeper>>(&first)) {
            opening.outcome = SessionOpening::Outcome::setAside;
            opening.keeper = std::move(*keeper);
            opening.notice =
                QStringLiteral("Oturum veritabanı okunamadı. Eski dosya %1 adıyla saklandı; Velumo "
                               "yeni, boş bir oturumla başladı.")
                    .arg(QDir::toNativeSeparators(opening.setAsidePath));
            return opening;
        }
    }
    if (auto* keeper = std::get_if<std::unique_ptr<SqliteSessionKeeper>>(&first)) {
        opening.outcome = SessionOpening::Outcome::opened;
        opening.keeper = std::move(*keeper);
    } else if (std::holds_alternative<Locked>(first)) {
        opening.outcome = SessionOpening::Outcome::locked;
        opening.notice =
            QStringLiteral("Oturum veritabanı açık olan başka bir Velumo tarafından kullanılıyor. Bu "
                           "pencerede yapılanlar kaydedilmeyecek.");
    } else if (const auto* newer = std::get_if<Newer>(&first)) {
        opening.outcome = SessionOpening::Outcome::newerSchema;
        opening.notice =
            QStringLiteral("Oturum veritabanı Velumo'nun daha yeni bir sürümüne ait (şema %1). Dosyaya "
                           "dokunulmadı; bu oturumda yapılanlar kaydedilmeyecek.")
                .arg(newer->version);
    } else if (const auto* unavailable = std::get_if<Unavailable>(&first)) {
        opening.notice = unavailableNotice(unavailable->reason);
    } else {
        // Only Damaged is left, and only from the second attempt: a first one has either returned
        // or been replaced above.
        opening.notice = unavailableNotice(QStringLiteral("yeni dosya da okunamadı"));
    }
    return opening;
}
