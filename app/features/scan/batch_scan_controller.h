#pragma once
// The folder scan screen's state: one batch at a time over the scanner's stream, with live figures,
// the rows as they arrive, the failed files, and the filter and search over them.
//
// The rows reach the store once, in one addResults call: when the folder is done, or when the user
// stops the scan ("Durdur": the rows read so far). A controller destroyed mid-scan (the screen was
// closed) cancels the stream and adds nothing.

#include "app/bootstrap/velumo_store.h"
#include "batch_rows.h"
#include "batch_tile_model.h"
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "scan_dialogs.h"

class BatchScanController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(PresetDialogs* presetDialogs READ presetDialogs WRITE setPresetDialogs NOTIFY storeChanged)
    // Where to look for the engine (relative to the working folder); empty: beside the program.
    Q_PROPERTY(QString engineDir READ engineDir WRITE setEngineDir NOTIFY storeChanged)
    // The active template's title, for the title bar.
    Q_PROPERTY(QString templateTitle READ templateTitle NOTIFY changed)
    // Where "Test Klasörü" reads from; empty: the sample folder found from the program.
    Q_PROPERTY(QString sampleFolder READ sampleFolder WRITE setSampleFolder NOTIFY storeChanged)

    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY changed)
    Q_PROPERTY(int processed READ processed NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(qint64 elapsedMs READ elapsedMs NOTIFY changed)
    Q_PROPERTY(int failed READ failed NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY changed)
    Q_PROPERTY(int workerCount READ workerCount CONSTANT)
    Q_PROPERTY(QVariantList filterSegments READ filterSegments NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // The same tiles as a model for the list, growing a tile at a time during a batch.
    Q_PROPERTY(QAbstractItemModel* tileModel READ tileModel CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(int statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(QString timeLine READ timeLine NOTIFY changed)

public:
    explicit BatchScanController(QObject* parent = nullptr);
    ~BatchScanController() override;

    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store);
    PresetDialogs* presetDialogs() const { return m_presetDialogs; }
    void setPresetDialogs(PresetDialogs* dialogs) { m_presetDialogs = dialogs; emit storeChanged(); }
    QString engineDir() const { return m_engineDir; }
    QString templateTitle() const { return m_store ? m_store->activeTemplate().templateTitle : QString(); }
    void setEngineDir(const QString& dir);
    QString sampleFolder() const { return m_sampleFolder; }
    void setSampleFolder(const QString& folder) { m_sampleFolder = folder; emit storeChanged(); }
    // Tests give a scanner of their own (a processor count, a laid-out engine).
    void setScanner(std::shared_ptr<BatchFolderScannerSource> scanner) { m_scanner = std::move(scanner); }

    bool scanning() const { return m_scanning; }
    QString folderPath() const { return m_folderPath.value_or(QString()); }
    int processed() const { return m_processed; }
    int total() const { return m_total; }
    qint64 elapsedMs() const { return m_elapsedMs; }
    int failed() const { return m_failed; }
    QString notice() const { return m_notice.value_or(QString()); }
    int filter() const { return static_cast<int>(m_filter); }
    void setFilter(int filter);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const QList<OmrSheetResult>& rows() const { return m_rows; }
    const QHash<QString, QString>& sourcePaths() const { return m_sourcePaths; }
    int workerCount() const;
    QVariantList filterSegments() const;
    QList<OmrSheetResult> _filteredRows() const;
    QVariantList tiles() const;
    QAbstractItemModel* tileModel() { return &m_tileModel; }
    QString emptyText() const;
    QString statusLabel() const;
    int statusTone() const;
    double progress() const { return m_total > 0 ? static_cast<double>(m_processed) / m_total : 0.0; }
    QString countLine() const;
    QString timeLine() const;

    // ---- operations ----
    QCoro::Task<void> _scanDirectory(QString folder);
    QCoro::Task<void> _pickAndScanFolder();
    // Without a sample folder: snack "Örnek optik form klasörü bulunamadı".
    QCoro::Task<void> _scanSampleTestFolder();
    Q_INVOKABLE void startFolder(const QString& folder);
    Q_INVOKABLE void pickAndScan();
    Q_INVOKABLE void scanSampleFolder();
    // Ends the running batch now; the rows read so far go to the store in one call.
    Q_INVOKABLE void stop();

signals:
    void changed();
    void storeChanged();
    // A short message for the screen's snack bar.
    void snack(const QString& text);
    // A batch ended (done or stopped) and its rows went to the store.
    void finished(int added);

private:
    void finishRun();
    // The reports of one batch arrive together: the screen is told once, after the scanner has
    // started the next engines, so its rebuild never holds them up.
    void notifySoon();
    // The model anew from the rows, the failures, the filter and the search.
    void refreshTiles();
    std::shared_ptr<BatchFolderScannerSource> scanner();

    QPointer<VelumoStore> m_store;
    QPointer<PresetDialogs> m_presetDialogs;
    QString m_engineDir;
    QString m_sampleFolder;
    std::shared_ptr<BatchFolderScannerSource> m_scanner;

    // Each batch (and each stop) gets a new number; a stream whose number is no longer current ends.
    int m_run = 0;
    QList<OmrSheetResult> m_rows;
    QHash<QString, QString> m_sourcePaths;
    // File name and message of each file that could not be read, in arrival order.
    QList<std::pair<QString, QString>> m_failures;
    bool m_scanning = false;
    std::optional<QString> m_folderPath;
    int m_processed = 0;
    int m_total = 0;
    qint64 m_elapsedMs = 0;
    qint64 m_startedAtMs = 0;
    int m_failed = 0;
    std::optional<QString> m_notice;
    BatchFilter m_filter = BatchFilter::all;
    QString m_searchText;
    BatchTileModel m_tileModel;
    bool m_changePending = false;
};
