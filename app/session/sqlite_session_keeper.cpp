/*
 * Writes each change of the session to the database in its own transaction and reads the whole
 * session back at the start. The keep methods share one pattern: begin, write, commit, and on an
 * error pass it to failed(), while the transaction's destructor rolls back. Results also own image
 * files, which no rollback covers, so their moves are undone by hand and old images are deleted
 * only after a commit. Rows are ordered by seq, the highest being the newest.
 */
#include "app/session/sqlite_session_keeper.h"

#include "app/session/session_record_codec.h"
#include "omr_domain/entities/omr_json.h"

#include <QDateTime>
#include <QDir>
#include <QtConcurrent/QtConcurrentMap>

namespace {

// UTC with a fixed layout, so the stamps sort as text in order of time.
QString nowStamp() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// This column depends on the template active at the time of saving. readSessionSnapshot does not
// read it; results are restored from `record` alone.
QByteArray sheetJsonOf(const OmrSheetResult& result, const ExamTemplate& activeTemplate) {
    return QByteArray::fromStdString(
        result.toMarkJson(activeTemplate.templateId, activeTemplate.templateTitle).dump());
}

} // namespace

SqliteSessionKeeper::SqliteSessionKeeper(SqliteConnection connection, QString path, SessionImageFolder images,
                                         SessionSnapshot restored)
    : m_connection(std::move(connection)), m_path(std::move(path)), m_images(std::move(images)),
      m_restored(std::move(restored)) {}

QString SqliteSessionKeeper::location() const {
    return QDir::toNativeSeparators(m_path);
}

// A busy database, for example, gives "oturum veritabanı yazılamadı (dosya başka bir program
// tarafından kullanılıyor)." Success does not clear the reason, so it describes the latest failed
// change, not necessarily the latest change.
bool SqliteSessionKeeper::failed(const SqliteError& error) {
    m_failureReason = error.isFull()
                          ? QStringLiteral("disk dolu.")
                          : QStringLiteral("oturum veritabanı yazılamadı (%1).").arg(error.userText());
    return false;
}

std::optional<SqliteError> SqliteSessionKeeper::writeSetting(const char* key, const QString& value) {
    SqliteStatement upsert;
    if (auto failure = m_connection.prepare(
            "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2",
            upsert)) {
        return failure;
    }
    // ?2 appears twice in the SQL, for the insert and for the update, but is bound once.
    upsert.bind(1, QString::fromLatin1(key)).bind(2, value);
    return upsert.run();
}

// Any early return leaves the transaction uncommitted, and its destructor rolls back.
bool SqliteSessionKeeper::keepSetting(const char* key, const QString& value) {
    SqliteTransaction transaction(m_connection);
    if (auto failure = transaction.begin()) {
        return failed(*failure);
    }
    if (auto failure = writeSetting(key, value)) {
        return failed(*failure);
    }
    if (auto failure = transaction.commit()) {
        return failed(*failure);
    }
    return true;
}

bool SqliteSessionKeeper::keepThemeMode(int mode) {
    // Stored as decimal text; readSessionSnapshot parses it with toInt and rejects the session if
    // that fails.
    return keepSetting(session_keys::themeMode, QString::number(mode));
}

bool SqliteSessionKeeper::keepActiveTemplate(const QString& templateId) {
    return keepSetting(session_keys::activeTemplateId, templateId);
}

bool SqliteSessionKeeper::keepWebhookUrl(const QString& url) {
    return keepSetting(session_keys::webhookUrl, url);
}

bool SqliteSessionKeeper::keepTemplateAdded(const ExamTemplate& examTemplate) {
    // Declared before the statement so that the statement is finalized first on the way out,
    // before a possible rollback.
    SqliteTransaction transaction(m_connection);
    SqliteStatement insert;
    if (auto failure = transaction.begin()) {
        return failed(*failure);
    }
    if (auto failure = m_connection.prepare(
            "INSERT INTO templates(template_id, record, added_at) VALUES(?1, ?2, ?3)", insert)) {
        return failed(*failure);
    }
    insert.bind(1, examTemplate.templateId).bind(2, sessionRecordOf(examTemplate)).bind(3, nowStamp());
    if (auto failure = insert.run()) {
        return failed(*failure);
    }
    // The new template also becomes the active one. Sharing the transaction means the setting
    // cannot name a template whose row was not saved.
    if (auto failure = writeSetting(session_keys::activeTemplateId, examTemplate.templateId)) {
        return failed(*failure);
    }
    if (auto failure = transaction.commit()) {
        return failed(*failure);
    }
    return true;
}

bool SqliteSessionKeeper::keepResultsAdded(QList<OmrSheetResult>& results,
                                           const ExamTemplate& activeTemplate) {
    // Taken before adopt() changes the results, so that undo can give the caller back the list
    // exactly as it came.
    const QList<OmrSheetResult> asGiven = results;
    QList<SessionImageMove> moves;
    for (OmrSheetResult& result : results) {
        // Must come before the records are built below, so that they hold the results as adopted.
        moves += m_images.adopt(result);
    }
    // A change that is not saved keeps its images where the reader put them.
    auto undo = [&](const SqliteError& error) {
        SessionImageFolder::undo(moves);
        results = asGiven;
        return failed(error);
    };

    SqliteTransaction transaction(m_connection);
    if (auto failure = transaction.begin()) {
        return undo(*failure);
    }
    qint64 top = 0;
    // Read inside the immediate transaction, so no other writer can take the same numbers. An
    // empty table gives 0 and the first row gets seq 1.
    if (auto failure = m_connection.queryInteger("SELECT coalesce(max(seq), 0) FROM results", top)) {
        return undo(*failure);
    }
    SqliteStatement insert;
    if (auto failure = m_connection.prepare("INSERT INTO results(seq, result_id, sheet_json, record, synced, "
                                            "added_at, updated_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?6)",
                                            insert)) {
        return undo(*failure);
    }
    const QString stamp = nowStamp();
    // The first result of the list is the newest: it gets the highest sequence number.
    for (qsizetype i = results.size() - 1; i >= 0; --i) {
        const OmrSheetResult& result = results[i];
        // With top at 7 and three results, results[2] gets 8, results[1] gets 9 and results[0]
        // gets 10; reading by seq DESC restores the list order. ?6 fills both added_at and
        // updated_at.
        insert.bind(1, ++top)
            .bind(2, result.id)
            .bind(3, sheetJsonOf(result, activeTemplate))
            .bind(4, sessionRecordOf(result))
            .bind(5, qint64(result.synced ? 1 : 0))
            .bind(6, stamp);
        if (auto failure = insert.run()) {
            return undo(*failure);
        }
    }
    if (auto failure = transaction.commit()) {
        return undo(*failure);
    }
    return true;
}

// Looks up the saved row of each result, remembers its old value, adopts the new images and
// updates the row in place, so seq and the order of the list stay unchanged. A database error
// undoes the whole list; a result without a row is only skipped, and the others are still saved.
bool SqliteSessionKeeper::keepResultsReplaced(QList<OmrSheetResult>& results,
                                              const ExamTemplate& activeTemplate) {
    const QList<OmrSheetResult> asGiven = results;
    QList<SessionImageMove> moves;
    // Each old value with the place of its new one in `results`.
    QList<std::pair<qsizetype, OmrSheetResult>> before;
    auto undo = [&](const SqliteError& error) {
        SessionImageFolder::undo(moves);
        results = asGiven;
        return failed(error);
    };

    SqliteTransaction transaction(m_connection);
    if (auto failure = transaction.begin()) {
        return undo(*failure);
    }
    SqliteStatement find;
    SqliteStatement update;
    // Should a result_id occur in several rows, only the newest is replaced.
    if (auto failure = m_connection.prepare(
            "SELECT seq, record FROM results WHERE result_id = ?1 ORDER BY seq DESC LIMIT 1", find)) {
        return undo(*failure);
    }
    if (auto failure = m_connection.prepare(
            "UPDATE results SET sheet_json = ?2, record = ?3, synced = ?4, updated_at = ?5 WHERE seq = ?1",
            update)) {
        return undo(*failure);
    }
    const QString stamp = nowStamp();
    int missing = 0;
    for (qsizetype i = 0; i < results.size(); ++i) {
        OmrSheetResult& result = results[i];
        bool row = false;
        find.bind(1, result.id);
        if (auto failure = find.step(row)) {
            return undo(*failure);
        }
        if (!row) {
            // Its own addition was not saved (a full disk): there is no row to replace.
            find.reset();
            ++missing;
            continue;
        }
        const qint64 seq = find.integer(0);
        try {
            before.append({i, resultFromSessionRecord(find.bytes(1))});
        } catch (const SessionRecordError&) {
            // The old images cannot be told; they stay in the folder.
        }
        // The row's columns are read by now; resetting ends the row. Without it the next bind on
        // this statement would be refused.
        find.reset();
        // Adopted only after the row was found, so a result that is missing from the table keeps
        // its images untouched.
        moves += m_images.adopt(result);
        update.bind(1, seq)
            .bind(2, sheetJsonOf(result, activeTemplate))
            .bind(3, sessionRecordOf(result))
            .bind(4, qint64(result.synced ? 1 : 0))
            .bind(5, stamp);
        if (auto failure = update.run()) {
            return undo(*failure);
        }
    }
    if (auto failure = transaction.commit()) {
        return undo(*failure);
    }
    // Only once the new paths are saved may the images the old values named go.
    for (const auto& [place, old] : before) {
        // The place is needed because skipped results leave gaps: if results[1] of three is
        // missing, before[1] belongs to results[2].
        m_images.dropReplaced(old, results[place]);
    }
    // Gives false although the commit went through: the rows that were found are saved, and no
    // undo takes place.
    if (missing > 0) {
        m_failureReason = QStringLiteral("bu sonuç diskte yok (eklendiğinde de kaydedilememişti).");
        return false;
    }
    return true;
}

bool SqliteSessionKeeper::keepResultsCleared(const QList<OmrSheetResult>& cleared) {
    SqliteTransaction transaction(m_connection);
    if (auto failure = transaction.begin()) {
        return failed(*failure);
    }
    // Empties the table whatever `cleared` holds; the list only decides which images are dropped.
    if (auto failure = m_connection.exec("DELETE FROM results")) {
        return failed(*failure);
    }
    if (auto failure = transaction.commit()) {
        return failed(*failure);
    }
    // Only the images these results named: a session set aside may still refer to others.
    for (const OmrSheetResult& result : cleared) {
        // Comes after the commit, since a failed delete would otherwise leave rows whose images
        // are gone.
        m_images.drop(result);
    }
    return true;
}

std::optional<SqliteError> readSessionSnapshot(SqliteConnection& connection, SessionSnapshot& into) {
    // Filled locally and moved into `into` at the very end, so an error or exception leaves the
    // caller's snapshot unchanged.
    SessionSnapshot snapshot;
    SqliteStatement query;
    bool row = false;
    if (auto failure = connection.prepare("SELECT key, value FROM settings", query)) {
        return failure;
    }
    for (;;) {
        if (auto failure = query.step(row)) {
            return failure;
        }
        if (!row) {
            break;
        }
        // Keys not listed here are skipped without an error, and a setting that is absent keeps
        // the snapshot's default.
        const QByteArray key = query.bytes(0);
        if (key == session_keys::themeMode) {
            bool ok = false;
            const int mode = query.text(1).toInt(&ok);
            if (!ok) {
                throw SessionRecordError("themeMode is not a number");
            }
            snapshot.themeMode = mode;
        } else if (key == session_keys::activeTemplateId) {
            snapshot.activeTemplateId = query.text(1);
        } else if (key == session_keys::webhookUrl) {
            snapshot.webhookUrl = query.text(1);
        }
    }
    // Preparing into the same object finalizes the previous SELECT.
    if (auto failure = connection.prepare("SELECT record FROM templates ORDER BY seq DESC", query)) {
        return failure;
    }
    for (;;) {
        if (auto failure = query.step(row)) {
            return failure;
        }
        if (!row) {
            break;
        }
        snapshot.addedTemplates.append(templateFromSessionRecord(query.bytes(0)));
    }
    if (auto failure = connection.prepare("SELECT record FROM results ORDER BY seq DESC", query)) {
        return failure;
    }
    // The rows are copied out first because the connection belongs to one thread; the workers see
    // only bytes. blockingMapped keeps the order, so the results stay newest first.
    QList<QByteArray> records;
    for (;;) {
        if (auto failure = query.step(row)) {
            return failure;
        }
        if (!row) {
            break;
        }
        records.append(query.bytes(0));
    }
    // Reading the records is most of the start (JSON parsing); they are independent, so all cores
    // share it. A damaged one comes back as none: the exception may not cross the worker threads.
    const QList<std::optional<OmrSheetResult>> decoded =
        QtConcurrent::blockingMapped(records, [](const QByteArray& record) -> std::optional<OmrSheetResult> {
            try {
                return resultFromSessionRecord(record);
            } catch (const SessionRecordError&) {
                return std::nullopt;
            }
        });
    snapshot.results.reserve(decoded.size());
    for (const std::optional<OmrSheetResult>& result : decoded) {
        // One unreadable record rejects the whole session, thrown here on the calling thread,
        // instead of silently losing a result.
        if (!result) {
            throw SessionRecordError("a result record cannot be read");
        }
        snapshot.results.append(*result);
    }
    into = std::move(snapshot);
    return std::nullopt;
}
