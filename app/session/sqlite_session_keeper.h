#pragma once
// The session kept in the SQLite database of the data folder: every store change is written in one
// transaction as it happens (WAL journal, synchronous FULL, so that a committed change survives a
// crash or a power cut and a change cut off half-way leaves nothing behind).
//
// The keeper is made by openSessionDatabase (session_opening.h), which has already checked, migrated
// and read the file; it holds the database locked for the whole run so that a second program cannot
// write beside it.

#include "app/bootstrap/session_keeper.h"
#include "app/session/session_image_folder.h"
#include "app/session/sqlite_connection.h"

#include <QString>

class SqliteSessionKeeper final : public ISessionKeeper {
public:
    SqliteSessionKeeper(SqliteConnection connection, QString path, SessionImageFolder images,
                        SessionSnapshot restored);

    SessionSnapshot restore() override { return std::move(m_restored); }
    QString location() const override;
    QString failureReason() const override { return m_failureReason; }

    bool keepThemeMode(int mode) override;
    bool keepActiveTemplate(const QString& templateId) override;
    bool keepTemplateAdded(const ExamTemplate& examTemplate) override;
    bool keepWebhookUrl(const QString& url) override;
    bool keepResultsAdded(QList<OmrSheetResult>& results, const ExamTemplate& activeTemplate) override;
    bool keepResultsReplaced(QList<OmrSheetResult>& results, const ExamTemplate& activeTemplate) override;
    bool keepResultsCleared(const QList<OmrSheetResult>& cleared) override;

private:
    SqliteConnection m_connection;
    QString m_path;
    SessionImageFolder m_images;
    SessionSnapshot m_restored;
    QString m_failureReason;

    bool keepSetting(const char* key, const QString& value);
    // Inside the caller's transaction.
    std::optional<SqliteError> writeSetting(const char* key, const QString& value);
    // Records why the change failed and gives false.
    bool failed(const SqliteError& error);
};

// Reads the session a database holds (newest first). Throws SessionRecordError for a damaged record;
// a database error comes back as the SqliteError.
std::optional<SqliteError> readSessionSnapshot(SqliteConnection& connection, SessionSnapshot& into);

// The settings keys of the settings table.
namespace session_keys {
inline constexpr const char* themeMode = "themeMode";
inline constexpr const char* activeTemplateId = "activeTemplateId";
inline constexpr const char* webhookUrl = "webhookUrl";
} // namespace session_keys
