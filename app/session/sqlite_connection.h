#pragma once
// A thin owner of one SQLite connection and its prepared statements. Errors come back as values
// (SqliteError) carrying SQLite's primary result code, so that callers can tell a database held by
// another process, a file that is not a database and a full disk apart.

#include <QByteArray>
#include <QString>
#include <optional>
#include <sqlite3.h>
#include <utility>

struct SqliteError {
    // SQLite's primary result code (SQLITE_BUSY, SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_FULL ...).
    int code = SQLITE_ERROR;
    QString message;

    bool isBusy() const { return code == SQLITE_BUSY || code == SQLITE_LOCKED; }
    bool isDamaged() const { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }
    bool isFull() const { return code == SQLITE_FULL; }
    // What went wrong, in Turkish words for the user ("disk dolu", ...).
    QString userText() const;
};

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}
    SqliteStatement(SqliteStatement&& other) noexcept
        : m_db(other.m_db), m_statement(std::exchange(other.m_statement, nullptr)) {}
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Parameters are numbered from 1.
    SqliteStatement& bind(int index, const QString& text);
    SqliteStatement& bind(int index, const QByteArray& utf8);
    SqliteStatement& bind(int index, qint64 value);
    // True for a row, false when done; an error otherwise.
    std::optional<SqliteError> step(bool& row);
    // Runs to the end, ignoring rows.
    std::optional<SqliteError> run();
    void reset();

    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    QByteArray bytes(int column) const;
    QString text(int column) const { return QString::fromUtf8(bytes(column)); }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

class SqliteConnection {
public:
    SqliteConnection() = default;
    SqliteConnection(SqliteConnection&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection() { close(); }

    // Opens (creating when create is true) the file read-write.
    static std::optional<SqliteError> open(const QString& path, bool create, SqliteConnection& into);
    void close();

    std::optional<SqliteError> exec(const char* sql);
    std::optional<SqliteError> prepare(const char* sql, SqliteStatement& into);
    // The first column of the first row of a one-value query.
    std::optional<SqliteError> queryInteger(const char* sql, qint64& value);
    std::optional<SqliteError> queryText(const char* sql, QString& value);

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// BEGIN IMMEDIATE .. COMMIT around a piece of work; rolled back unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection) : m_connection(connection) {}
    ~SqliteTransaction();
    std::optional<SqliteError> begin();
    std::optional<SqliteError> commit();

private:
    SqliteConnection& m_connection;
    bool m_open = false;
};
