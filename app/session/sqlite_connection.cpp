/*
 * Wraps the SQLite C API in move-only owners and turns result codes into SqliteError values. A
 * connection is opened first, then prepares statements that are bound, stepped and reset for the
 * next use. Each failing call goes through errorOf, which copies the message out of the
 * connection, so the error stays valid after the handle is closed. SqliteTransaction borrows a
 * connection by reference and must not outlive it.
 */
#include "app/session/sqlite_connection.h"

#include <QFile>

namespace {

// The low byte of an extended code is its primary code: 778 (a failed write) & 0xff gives 10,
// SQLITE_IOERR. Without a connection only the generic text for the code is available.
SqliteError errorOf(sqlite3* db, int code) {
    return SqliteError{.code = code & 0xff,
                       .message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
}

} // namespace

QString SqliteError::userText() const {
    switch (code) {
    case SQLITE_FULL:
        return QStringLiteral("disk dolu");
    case SQLITE_IOERR:
        return QStringLiteral("disk okuma ya da yazma hatası");
    case SQLITE_READONLY:
        return QStringLiteral("dosya salt okunur");
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return QStringLiteral("dosyaya erişilemiyor");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("dosya başka bir program tarafından kullanılıyor");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("dosya bozuk");
    default:
        return QStringLiteral("SQLite hata kodu %1").arg(code);
    }
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized before its pointer is overwritten, or it would
        // leak. m_db is borrowed for error texts and is not closed here.
        sqlite3_finalize(m_statement);
        m_db = other.m_db;
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text) {
    return bind(index, text.toUtf8());
}

SqliteStatement& SqliteStatement::bind(int index, const QByteArray& utf8) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the QString overload passes a
    // temporary that is gone before step() runs.
    sqlite3_bind_text(m_statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value) {
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

std::optional<SqliteError> SqliteStatement::step(bool& row) {
    const int code = sqlite3_step(m_statement);
    // On an error row is false too, so a loop on row ends either way.
    row = code == SQLITE_ROW;
    if (code == SQLITE_ROW || code == SQLITE_DONE) {
        return std::nullopt;
    }
    return errorOf(m_db, code);
}

// Starts with row true only to enter the loop. Both exits reset the statement, so callers can bind
// and run it again for the next record.
std::optional<SqliteError> SqliteStatement::run() {
    bool row = true;
    while (row) {
        if (auto failure = step(row)) {
            reset();
            return failure;
        }
    }
    reset();
    return std::nullopt;
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    // sqlite3_reset alone keeps the bound values; clearing them makes a parameter that is not
    // bound again NULL instead of the previous record's value.
    sqlite3_clear_bindings(m_statement);
}

QByteArray SqliteStatement::bytes(int column) const {
    // The pointer belongs to SQLite and ends with the next step, reset or finalize, so the bytes
    // are copied. The size is asked for after the pointer, the order SQLite expects.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept {
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

std::optional<SqliteError> SqliteConnection::open(const QString& path, bool create, SqliteConnection& into) {
    // Closing first means a failed open leaves `into` closed, not on its former file.
    into.close();
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own locking of the connection: it and its statements may be used by
    // only one thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    // SQLite takes UTF-8 names on Windows and hands the bytes to open() elsewhere.
#ifdef Q_OS_WIN
    const QByteArray name = path.toUtf8();
#else
    const QByteArray name = QFile::encodeName(path);
#endif
    const int code = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        SqliteError failure = errorOf(db, code);
        // SQLite usually hands back a handle even when opening fails, and it must be closed. The
        // message was copied out before this.
        sqlite3_close_v2(db);
        return failure;
    }
    sqlite3_extended_result_codes(db, 0);
    into.m_db = db;
    return std::nullopt;
}

void SqliteConnection::close() {
    if (m_db) {
        // The v2 close waits for statements still alive, so a SqliteStatement destroyed after its
        // connection can still finalize.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

std::optional<SqliteError> SqliteConnection::exec(const char* sql) {
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
        return std::nullopt;
    }
    return errorOf(m_db, code);
}

std::optional<SqliteError> SqliteConnection::prepare(const char* sql, SqliteStatement& into) {
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        return errorOf(m_db, code);
    }
    // Replaces, and so finalizes, the statement `into` held; after a failure it keeps the old one.
    into = SqliteStatement(m_db, statement);
    return std::nullopt;
}

std::optional<SqliteError> SqliteConnection::queryInteger(const char* sql, qint64& value) {
    SqliteStatement statement;
    if (auto failure = prepare(sql, statement)) {
        return failure;
    }
    bool row = false;
    if (auto failure = statement.step(row)) {
        return failure;
    }
    // No row gives 0, as does a NULL value. On an error `value` is left as it was.
    value = row ? statement.integer(0) : 0;
    return std::nullopt;
}

std::optional<SqliteError> SqliteConnection::queryText(const char* sql, QString& value) {
    SqliteStatement statement;
    if (auto failure = prepare(sql, statement)) {
        return failure;
    }
    bool row = false;
    if (auto failure = statement.step(row)) {
        return failure;
    }
    value = row ? statement.text(0) : QString();
    return std::nullopt;
}

SqliteTransaction::~SqliteTransaction() {
    if (m_open) {
        m_connection.exec("ROLLBACK");
    }
}

std::optional<SqliteError> SqliteTransaction::begin() {
    // IMMEDIATE takes the write lock now, so a busy database is reported here and not halfway
    // through the work.
    auto failure = m_connection.exec("BEGIN IMMEDIATE");
    m_open = !failure.has_value();
    return failure;
}

// Autocommit is 0 while a transaction is still open. Some errors make SQLite roll back by itself;
// m_open is then false and the destructor sends no second ROLLBACK.
std::optional<SqliteError> SqliteTransaction::commit() {
    auto failure = m_connection.exec("COMMIT");
    // A failed COMMIT leaves the transaction open; the destructor rolls it back.
    m_open = failure.has_value() && sqlite3_get_autocommit(m_connection.handle()) == 0;
    return failure;
}
