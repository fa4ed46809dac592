#pragma once
// The session database's schema: its version (PRAGMA user_version), the file's mark
// (PRAGMA application_id) and the migrations that bring any older version up to the current one.
//
// Version 1:
//   settings(key TEXT PRIMARY KEY, value TEXT)             themeMode, activeTemplateId, webhookUrl
//   templates(seq INTEGER PRIMARY KEY, template_id, record, added_at)
//                                                          the templates the user added; the highest
//                                                          seq is the newest (first in the list)
//   results(seq INTEGER PRIMARY KEY, result_id, sheet_json, record, synced, added_at, updated_at)
//                                                          the highest seq is the first result;
//                                                          sheet_json is the sheet object of the
//                                                          exports, record every field of the value
// The webhook token is never part of it.

#include "app/session/sqlite_connection.h"

#include <optional>

constexpr int kSessionSchemaVersion = 1;
// "VLMO": tells a session file from another program's SQLite file.
constexpr qint64 kSessionApplicationId = 0x564C4D4F;

// Applies the migrations from fromVersion (0 for an empty file) to kSessionSchemaVersion in one
// transaction and stamps the version and the mark.
std::optional<SqliteError> migrateSessionSchema(SqliteConnection& connection, int fromVersion);
