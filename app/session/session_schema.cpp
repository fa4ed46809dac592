/*
 * Brings a session database from its stored version to the current one by running the missing
 * entries of kMigrations in order, then stamps mark and version. All of it shares one transaction,
 * so a failure on the way is returned before the commit.
 */
#include "app/session/session_schema.h"

#include <array>
#include <string>

namespace {

// Entry i brings version i to version i + 1. A released entry is never changed: a new version gets
// a new entry that alters what the earlier ones built.
constexpr std::array<const char*, kSessionSchemaVersion> kMigrations = {
    // 0 -> 1
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
    "CREATE TABLE templates(seq INTEGER PRIMARY KEY, template_id TEXT NOT NULL, record TEXT NOT NULL,"
    " added_at TEXT NOT NULL);"
    "CREATE TABLE results(seq INTEGER PRIMARY KEY, result_id TEXT NOT NULL, sheet_json TEXT NOT NULL,"
    " record TEXT NOT NULL, synced INTEGER NOT NULL, added_at TEXT NOT NULL, updated_at TEXT NOT NULL);"
    "CREATE INDEX results_by_id ON results(result_id, seq);",
};

} // namespace

std::optional<SqliteError> migrateSessionSchema(SqliteConnection& connection, int fromVersion) {
    // A file at the current version is not written to, not even to renew its stamp.
    if (fromVersion >= kSessionSchemaVersion) {
        return std::nullopt;
    }
    SqliteTransaction transaction(connection);
    if (auto failure = transaction.begin()) {
        return failure;
    }
    // From version 0 to 1 this runs entry 0 alone. Raising kSessionSchemaVersion lengthens the
    // array, and an entry not supplied would be a null pointer.
    for (int version = fromVersion; version < kSessionSchemaVersion; ++version) {
        if (auto failure = connection.exec(kMigrations[static_cast<size_t>(version)])) {
            return failure;
        }
    }
    const std::string stamp = "PRAGMA application_id = " + std::to_string(kSessionApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kSessionSchemaVersion) + ";";
    if (auto failure = connection.exec(stamp.c_str())) {
        return failure;
    }
    return transaction.commit();
}
