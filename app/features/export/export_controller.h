#pragma once
// The export sheet's actions and the webhook send, for the page that opened them: the page owns the
// controller, so a message is shown only while that page is still there.

#include "app/bootstrap/velumo_store.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "app/features/scan/scan_dialogs.h"

class ExportController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(PresetDialogs* presetDialogs READ presetDialogs WRITE setPresetDialogs NOTIFY storeChanged)
    // "n Kayıt" for the sheet's pill, read when the sheet is built.
    Q_PROPERTY(QString countLabel READ countLabel NOTIFY storeChanged)
    // "velumo_" + the active template's id.
    Q_PROPERTY(QString suggestedName READ suggestedName NOTIFY storeChanged)

public:
    explicit ExportController(QObject* parent = nullptr);

    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store);
    PresetDialogs* presetDialogs() const { return m_presetDialogs; }
    void setPresetDialogs(PresetDialogs* dialogs) { m_presetDialogs = dialogs; emit storeChanged(); }
    QString countLabel() const;
    QString suggestedName() const;

    // Builds the file of the store's results in the format ("csv", "json", "dat") and saves it
    // where the user chooses. The path, or none when cancelled; a failed build or write raises.
    QCoro::Task<std::optional<QString>> exportWith(QString format);
    // Sends every result to the webhook; the sentence to show ("" when nothing is to be shown).
    QCoro::Task<QString> triggerWebhookSync();

    // For QML: the outcome arrives as saved / saveFailed / message.
    Q_INVOKABLE void startExport(const QString& format);
    Q_INVOKABLE void startWebhookSync();

    static QString savedText(const QString& path) { return QStringLiteral("Kaydedildi: ") + path; }

signals:
    void storeChanged();
    // A file was written at path (the sheet closes, the page shows savedText).
    void saved(const QString& path, const QString& text);
    // The save dialog was cancelled (the sheet closes, nothing is shown).
    void cancelled();
    // The file could not be built or written; text says why.
    void saveFailed(const QString& text);
    // The webhook send's outcome for the page's snack bar.
    void message(const QString& text);

private:
    QPointer<VelumoStore> m_store;
    QPointer<PresetDialogs> m_presetDialogs;
};
