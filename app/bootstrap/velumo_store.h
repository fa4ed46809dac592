#pragma once
// The one observable store of a run: exam templates, the active template, every sheet result read,
// the theme mode and the webhook settings. On its own it keeps everything in memory and every run
// starts from the defaults; with a session keeper attached (velumo_store_session.cpp) each change is
// also kept as it happens and the store starts from the last session.
//
// Every operation that changes state emits changed() exactly once, synchronously, after the change;
// an operation that changes nothing emits nothing. Readers return snapshots (implicitly shared
// copies), so a list taken before a change never shows it.

#include "app/bootstrap/session_keeper.h"
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "omr_domain/entities/omr_entities.h"
#include "omr_domain/policies/scoring_policy.h"
#include "omr_domain/ports/omr_ports.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class VelumoStore : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    enum class ThemeMode { light, dark, followSystem };
    Q_ENUM(ThemeMode)

private:
    Q_PROPERTY(QList<ExamTemplate> templates READ templates NOTIFY changed)
    Q_PROPERTY(ExamTemplate activeTemplate READ activeTemplate NOTIFY changed)
    Q_PROPERTY(QString activeTemplateId READ activeTemplateId NOTIFY changed)
    Q_PROPERTY(QList<OmrSheetResult> results READ results NOTIFY changed)
    Q_PROPERTY(int suspectCount READ suspectCount NOTIFY changed)
    Q_PROPERTY(int totalMarks READ totalMarks NOTIFY changed)
    Q_PROPERTY(int averageProcessingMs READ averageProcessingMs NOTIFY changed)
    Q_PROPERTY(ThemeMode themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(QString webhookUrl READ webhookUrl NOTIFY changed)
    Q_PROPERTY(QString webhookToken READ webhookToken NOTIFY changed)
    // Whether the token is kept in the system's key store; false: for this run only.
    Q_PROPERTY(bool webhookTokenPersistent READ webhookTokenPersistent NOTIFY changed)
    // Whether changes are kept beyond the run, and where.
    Q_PROPERTY(bool sessionKept READ sessionKept NOTIFY changed)
    Q_PROPERTY(QString sessionLocation READ sessionLocation NOTIFY changed)
    // The latest message about keeping the session (a database in use, set aside, not saved...);
    // sessionNoticeChanged is emitted once per message, also when the text repeats.
    Q_PROPERTY(QString sessionNotice READ sessionNotice NOTIFY sessionNoticeChanged)

public:
    explicit VelumoStore(QObject* parent = nullptr);
    ~VelumoStore() override;

    // "tyt-sr1800", "fizik-ktt04", "lgs-omr97", in that order, with their answer keys.
    static QList<ExamTemplate> builtInTemplates();
    // The template a new store starts with.
    static QString defaultActiveTemplateId() { return QStringLiteral("fizik-ktt04"); }

    // ---- reading (never notifies) ----
    QList<ExamTemplate> templates() const { return m_templates; }
    // The first template with activeTemplateId; the first of the list when none has it.
    ExamTemplate activeTemplate() const;
    QString activeTemplateId() const { return m_activeTemplateId; }
    // Newest first.
    QList<OmrSheetResult> results() const { return m_results; }
    // Results with an open strip or missing identity.
    int suspectCount() const;
    int totalMarks() const;
    // Mean of processingMs, halves rounded away from zero; 0 without results.
    int averageProcessingMs() const;
    Q_INVOKABLE bool isRescanning(const QString& id) const { return m_rescanningIds.contains(id); }
    ThemeMode themeMode() const { return m_themeMode; }
    QString webhookUrl() const { return m_webhookUrl; }
    QString webhookToken() const { return m_webhookToken; }
    const IScoringPolicy& scoringPolicy() const { return m_scoringPolicy; }
    bool webhookTokenPersistent() const { return m_webhookTokenPersistent; }
    bool sessionKept() const { return m_keeper != nullptr; }
    QString sessionLocation() const;
    QString sessionNotice() const { return m_sessionNotice; }

    // ---- changing ----
    // Notifies only when the mode differs.
    Q_INVOKABLE void setThemeMode(ThemeMode mode);
    // Notifies only when the id differs; the id is not checked against the template list.
    Q_INVOKABLE void selectTemplate(const QString& templateId);
    // Puts the template first and makes it active; duplicate ids are not refused.
    Q_INVOKABLE void addTemplate(const ExamTemplate& examTemplate);
    Q_INVOKABLE void addResult(const OmrSheetResult& result);
    // Puts all results first, keeping their order; one notification, none for an empty list.
    Q_INVOKABLE void addResults(const QList<OmrSheetResult>& results);
    // Stores both trimmed; notifies also when nothing changed (the settings dialog was confirmed).
    Q_INVOKABLE void updateWebhook(const QString& url, const QString& token);
    // Empties the result list (the kept images go with it); the templates and settings stay.
    // Notifies once; an empty list changes nothing and does not notify.
    Q_INVOKABLE void clearResults();

    // ---- keeping the session (velumo_store_session.cpp) ----
    // Replaces the state by the keeper's last session (defaults where it kept nothing), notifies once
    // and from then on hands every change to the keeper. Meant for the start: what the store held
    // before is replaced, not merged.
    void attachSession(std::unique_ptr<ISessionKeeper> keeper);
    // Reads the kept token and from then on keeps every new token in the vault.
    void attachTokenVault(std::unique_ptr<IWebhookTokenVault> vault);
    // Shows a message about keeping the session to the user (through sessionNoticeChanged).
    void raiseSessionNotice(const QString& text);

    // ---- result editing and rescans (velumo_store_editing.cpp) ----
    // Each finds the result by id, puts a changed copy at the same position and notifies once; an
    // unknown id changes nothing and notifies nobody.

    // A store whose rescans look for the engine through the given resolver (tests lay out their own).
    explicit VelumoStore(VisionEngineResolver scannerResolver, QObject* parent = nullptr);

    // Sets question questionIndex (0-based over the whole sheet) to choiceIndex (none = blank),
    // resolves its suspect strips and re-scores against the evaluation template.
    void updateQuestionChoice(const QString& id, int questionIndex, Choice choiceIndex);
    // Sets question questionIndex of the sections whose sectionIndex is given, resolves the strips of
    // that sheet-wide question; the scoring figures stay as they were.
    void updateSectionQuestionChoice(const QString& id, int sectionIndex, int questionIndex,
                                     Choice choiceIndex);
    // Stores the identity trimmed and clears synced; tcKimlikNo none keeps the stored one.
    void updateSheetMetadata(const QString& id, const QString& studentNumber, const QString& studentName,
                             const QString& booklet, const std::optional<QString>& tcKimlikNo = std::nullopt);
    // Re-reads the sheet through the engine with eight corner numbers. True when the result was
    // replaced; false for an unknown id, a rescan of it already running, or any failure.
    QCoro::Task<bool> rescanWithCorners(QList<double> corners, QString id);
    QSet<QString> rescanningIds() const { return m_rescanningIds; }
    // The engine's own sentence for the last failed rescan of the id (no answer form on the page, for
    // one); empty when it gave none and after a rescan that succeeded.
    Q_INVOKABLE QString rescanFailure(const QString& id) const { return m_rescanFailures.value(id); }
    // The result's own key (the active template's when it has none) with the active template's
    // penalty, ids and labels.
    ExamTemplate _buildEvalTemplate(const OmrSheetResult& result) const;

    // ---- webhook delivery (velumo_store_sync.cpp) ----
    // Posts every current result with the active template to webhookUrl. On success each result that
    // was sent and still stands unchanged is replaced by a copy with synced = true; results added
    // or edited during the request stay as they are. False, with nothing sent, without an address
    // or without results. Notifies once in every case.
    QCoro::Task<bool> syncToWebhook();
    // Makes the connector for (webhookUrl, webhookToken); by default a RestWebhookConnector.
    using WebhookConnectorFactory =
        std::function<std::unique_ptr<IRemoteServiceConnector>(const QString& url, const QString& token)>;
    void setWebhookConnectorFactory(WebhookConnectorFactory factory) {
        m_webhookConnectorFactory = std::move(factory);
    }

signals:
    void changed();
    void sessionNoticeChanged();

private:
    const StandardExamScoringPolicy& m_scoringPolicy;
    ThemeMode m_themeMode = ThemeMode::light;
    // Newest added first.
    QList<ExamTemplate> m_templates;
    QString m_activeTemplateId;
    // Newest first; results are replaced at their position, never removed.
    QList<OmrSheetResult> m_results;
    QString m_webhookUrl;
    QString m_webhookToken;
    // Ids of results whose corner rescan is running; the only guard against a second run.
    QSet<QString> m_rescanningIds;
    // The failure of the last rescan per id (rescanFailure).
    QHash<QString, QString> m_rescanFailures;
    // Re-reads sheets for rescanWithCorners.
    BatchFolderScannerSource m_scanner;
    // Position of the first result with the id, or -1.
    qsizetype _indexOfResult(const QString& id) const;

    // Empty means the default RestWebhookConnector.
    WebhookConnectorFactory m_webhookConnectorFactory;

    // None: memory only.
    std::unique_ptr<ISessionKeeper> m_keeper;
    std::unique_ptr<IWebhookTokenVault> m_tokenVault;
    bool m_webhookTokenPersistent = false;
    // Set once the user confirmed a token in this run, so that a late answer of the key store does
    // not overwrite it.
    bool m_tokenSetThisRun = false;
    QString m_sessionNotice;
    // Each hands the change to the keeper (when there is one) and tells the user when it failed.
    void _keep(bool (ISessionKeeper::*change)(const QString&), const QString& value);
    void _keepThemeMode();
    void _keepTemplateAdded(const ExamTemplate& examTemplate);
    void _keepResultsAdded(qsizetype count);
    void _keepReplacedAt(const QList<qsizetype>& positions);
    void _keepCleared(const QList<OmrSheetResult>& cleared);
    void _reportKeeping(bool saved);
    QCoro::Task<void> _loadToken();
    QCoro::Task<void> _storeToken(QString token);
};
