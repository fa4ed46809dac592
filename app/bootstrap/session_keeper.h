#pragma once
// What keeps a store's session beyond the run. The store works in memory alone (tests, a first start
// without a data folder, a database it may not use); with a keeper attached, every change is also
// handed to the keeper as it happens, and the keeper's last session is what the store starts from.
//
// A keeper returns false when a change could not be saved (a full disk, an I/O error); the change then
// stays in memory for this run and the store tells the user. Nothing already saved is touched by a
// failed change.

#include "omr_domain/entities/omr_entities.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// The kept session. A value not kept (none) leaves the store's default.
struct SessionSnapshot {
    // The templates added by the user, newest first (the built-in ones are not kept).
    QList<ExamTemplate> addedTemplates;
    std::optional<QString> activeTemplateId;
    // The store's theme mode as its integer value.
    std::optional<int> themeMode;
    std::optional<QString> webhookUrl;
    // Newest first, as the store lists them.
    QList<OmrSheetResult> results;
};

class ISessionKeeper {
public:
    virtual ~ISessionKeeper() = default;

    // The session the previous runs left; called once, when the store attaches the keeper.
    virtual SessionSnapshot restore() = 0;
    // Where the session is kept, for the user (a path in native form).
    virtual QString location() const = 0;
    // Why the last change was not saved, as a Turkish sentence ending with a full stop.
    virtual QString failureReason() const = 0;

    virtual bool keepThemeMode(int mode) = 0;
    virtual bool keepActiveTemplate(const QString& templateId) = 0;
    // The template went to the front of the list and became the active one.
    virtual bool keepTemplateAdded(const ExamTemplate& examTemplate) = 0;
    virtual bool keepWebhookUrl(const QString& url) = 0;
    // The results went to the front of the list, keeping their order, in one change. The keeper may
    // move the images they name into its own folder and rewrite their paths in place; the store then
    // holds the rewritten values. activeTemplate names the sheets in the kept sheet JSON.
    virtual bool keepResultsAdded(QList<OmrSheetResult>& results, const ExamTemplate& activeTemplate) = 0;
    // Each result replaced the first stored result with its id, at the same position, in one change.
    // Images are moved as for added results.
    virtual bool keepResultsReplaced(QList<OmrSheetResult>& results, const ExamTemplate& activeTemplate) = 0;
    // Every result went away (cleared lists them), with the images the keeper holds for them;
    // templates stay.
    virtual bool keepResultsCleared(const QList<OmrSheetResult>& cleared) = 0;
};

// Keeps the webhook token, a secret, outside the session database.
class IWebhookTokenVault {
public:
    virtual ~IWebhookTokenVault() = default;
    // The kept token ("" when none was kept); none when no key store answers.
    virtual QCoro::Task<std::optional<QString>> readToken() = 0;
    // False when no key store took it. An empty token removes the kept one.
    virtual QCoro::Task<bool> writeToken(QString token) = 0;
};
