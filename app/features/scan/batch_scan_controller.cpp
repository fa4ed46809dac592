/*
 * Runs a folder batch as a coroutine over the scanner's stream and keeps the figures, rows and
 * failures the screen binds to. The three start methods lead to _scanDirectory, which clears the
 * last batch, then takes one report at a time, adding a tile when it passes the filter and asking
 * for a delayed changed(). m_run ties a stream to its batch: stop() or a newer batch raises it,
 * and the older stream leaves at its next report. finishRun closes the batch and hands its rows to
 * the store. A new filter or search, or a change in the store, rebuilds the tiles.
 */
#include "batch_scan_controller.h"

#include "omr_data/sources/engine_bridge/vision_cache.h"

#include "design_system/components/pill_tone.h"
#include "omr_data/sources/sample_folder.h"
#include "scan_dialogs.h"
#include "scan_texts.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QDateTime>
#include <QDir>
#include <QThread>
#include <QTimer>

namespace {
// Wall-clock time; the controller uses only the difference between two readings, for the elapsed
// time.
qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

BatchScanController::BatchScanController(QObject* parent) : QObject(parent) {}

// A running stream sees the controller gone at its next report and ends there; nothing is added.
BatchScanController::~BatchScanController() = default;

void BatchScanController::setStore(VelumoStore* store) {
    if (m_store == store) {
        return;
    }
    // Without this the previous store would go on refreshing the tiles. The pointer is a QPointer,
    // so a store already destroyed reads as null and is skipped.
    if (m_store) {
        disconnect(m_store, nullptr, this, nullptr);
    }
    m_store = store;
    if (m_store) {
        // Rows show the stored version of each result (resolutions and edits made elsewhere).
        connect(m_store, &VelumoStore::changed, this, [this] {
            refreshTiles();
            emit changed();
        });
    }
    emit storeChanged();
    emit changed();
}

void BatchScanController::setEngineDir(const QString& dir) {
    m_engineDir = dir;
    // Dropped so that the next batch builds a scanner for the new folder; this also drops one
    // given through setScanner. A running batch holds its own shared pointer and is not disturbed.
    m_scanner.reset();
    emit storeChanged();
}

std::shared_ptr<BatchFolderScannerSource> BatchScanController::scanner() {
    if (!m_scanner) {
        const QString dir = m_engineDir.isEmpty() ? QString() : QDir::current().absoluteFilePath(m_engineDir);
        m_scanner = std::make_shared<BatchFolderScannerSource>(VisionEngineResolver(dir));
    }
    return m_scanner;
}

void BatchScanController::setFilter(int filter) {
    // The range is checked before the cast, so m_filter holds only the three BatchFilter values
    // (0, 1 and 2).
    if (filter < 0 || filter > 2 || filter == static_cast<int>(m_filter)) {
        return;
    }
    m_filter = static_cast<BatchFilter>(filter);
    refreshTiles();
    emit changed();
}

void BatchScanController::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    refreshTiles();
    emit changed();
}

int BatchScanController::workerCount() const {
    return batch_rows::workerCount(QThread::idealThreadCount());
}

QVariantList BatchScanController::filterSegments() const {
    auto segment = [](BatchFilter value, const QString& label) {
        return QVariantMap{{QStringLiteral("value"), static_cast<int>(value)}, {QStringLiteral("label"), label}};
    };
    // The count is of all rows with a result, whatever the search; failed files are not in it.
    return {segment(BatchFilter::all, QStringLiteral("Tümü (%1)").arg(m_rows.size())),
            segment(BatchFilter::ok, QStringLiteral("Okundu")), segment(BatchFilter::suspect, QStringLiteral("Şüpheli"))};
}

QList<OmrSheetResult> BatchScanController::_filteredRows() const {
    // Without a store the list is empty, and the rows are shown just as they were scanned.
    const QList<OmrSheetResult> stored = m_store ? m_store->results() : QList<OmrSheetResult>();
    return batch_rows::filteredRows(m_rows, stored, m_filter, m_searchText);
}

QVariantList BatchScanController::tiles() const {
    QVariantList out;
    for (const OmrSheetResult& row : _filteredRows()) {
        out << batch_rows::resultTile(row, m_sourcePaths);
    }
    // Files that gave no result are listed after the rows, under "Tümü" only, found by their name.
    if (m_filter == BatchFilter::all) {
        const QString query = batch_rows::searchKey(m_searchText);
        for (const auto& [fileName, message] : m_failures) {
            if (query.isEmpty() || batch_rows::searchKey(fileName).contains(query)) {
                out << batch_rows::failureTile(fileName, message);
            }
        }
    }
    return out;
}

void BatchScanController::notifySoon() {
    // Reports that come before the timer fires share one changed(). The zero timeout waits for the
    // event loop, and with this object as context the timer's call is dropped if the controller is
    // destroyed first.
    if (m_changePending) {
        return;
    }
    m_changePending = true;
    QTimer::singleShot(0, this, [this] {
        m_changePending = false;
        emit changed();
    });
}

void BatchScanController::refreshTiles() {
    m_tileModel.reset(tiles());
}

QString BatchScanController::emptyText() const {
    return m_notice.value_or(QStringLiteral("Henüz klasör seçilmedi"));
}

QString BatchScanController::statusLabel() const {
    if (m_scanning) {
        return QStringLiteral("Çalışıyor");
    }
    // A folder without supported files leaves m_total at 0, so it reads "Hazır" and not
    // "Tamamlandı ✓".
    return m_total > 0 ? QStringLiteral("Tamamlandı ✓") : QStringLiteral("Hazır");
}

int BatchScanController::statusTone() const {
    return static_cast<int>(m_scanning ? PillTone::info : PillTone::ok);
}

QString BatchScanController::countLine() const {
    return scan_texts::batchCountLine(m_processed, m_total, m_failed);
}

QString BatchScanController::timeLine() const {
    return scan_texts::batchTimeLine(m_elapsedMs, m_processed);
}

// A QCoro task starts at once and runs in the caller until its first wait. m_scanning is therefore
// already set when startFolder returns, and a second start is refused.
QCoro::Task<void> BatchScanController::_scanDirectory(QString folder) {
    const QStringList files = BatchFolderScannerSource::discoverFiles(folder);
    // The local copy is what this stream compares with m_run after each wait; once they differ,
    // the members belong to another batch or to a stopped one.
    const int run = ++m_run;
    m_folderPath = folder;
    m_rows.clear();
    m_sourcePaths.clear();
    m_failures.clear();
    m_processed = 0;
    m_total = static_cast<int>(files.size());
    m_elapsedMs = 0;
    m_failed = 0;
    m_notice = files.isEmpty() ? std::optional<QString>(QStringLiteral("Desteklenen dosya yok")) : std::nullopt;
    m_scanning = !files.isEmpty();
    refreshTiles();
    emit changed();
    if (files.isEmpty()) {
        co_return;
    }

    // The coroutine's frame can outlive the controller, so after each wait self is tested before
    // any member is touched.
    QPointer<BatchScanController> self(this);
    m_startedAtMs = nowMs();
    // The scanner must outlive its stream, which may outlive this controller by one report.
    std::shared_ptr<BatchFolderScannerSource> source = scanner();
    const ExamTemplate examTemplate = m_store ? m_store->activeTemplate() : ExamTemplate{};
    // The files just listed (and counted above): the folder is not listed a second time.
    QCoro::AsyncGenerator<BatchScanFileProgress> stream = source->scanFiles(files, examTemplate);
    auto it = co_await stream.begin();
    while (it != stream.end()) {
        // Closed screen or stopped batch: leaving the loop destroys the stream, which cancels it.
        if (!self || self->m_run != run) {
            co_return;
        }
        const BatchScanFileProgress& entry = *it;
        m_processed = entry.index;
        m_total = entry.total;
        m_elapsedMs = nowMs() - m_startedAtMs;
        // The list grows by this one tile when it passes the filter and the search.
        const QString query = batch_rows::searchKey(m_searchText);
        if (entry.result) {
            // Stored before the tile is built, because resultTile looks the path up by id when
            // there is no flat image.
            m_sourcePaths.insert(entry.result->id, entry.path);
            m_rows.append(*entry.result);
            // Only the new row goes through the filter; the rows already listed are not filtered
            // again.
            const QList<OmrSheetResult> shown = batch_rows::filteredRows({*entry.result}, {}, m_filter, m_searchText);
            if (!shown.isEmpty()) {
                // The position is the number of result tiles shown: with 3 results and 2 failures
                // listed, the new one becomes row 3 and the failures move down.
                m_tileModel.insert(m_tileModel.resultTiles(), batch_rows::resultTile(shown.first(), m_sourcePaths));
            }
        } else {
            ++m_failed;
            const QString message = entry.failureMessage().isEmpty() ? QStringLiteral("Dosya okunamadı.")
                                                                     : entry.failureMessage();
            m_failures.append({entry.fileName, message});
            // The same test as in tiles(), so a later full rebuild lists the same failures as the
            // tiles added one by one.
            if (m_filter == BatchFilter::all && (query.isEmpty() || batch_rows::searchKey(entry.fileName).contains(query))) {
                m_tileModel.insert(m_tileModel.rowCount(), batch_rows::failureTile(entry.fileName, message));
            }
        }
        notifySoon();
        co_await ++it;
    }
    // The stream can also end after a stop or a closed screen. Without this check the rows would
    // be handed to the store a second time, or a destroyed controller would be used.
    if (!self || self->m_run != run) {
        co_return;
    }
    finishRun();
}

// Reached either from the end of the stream or from stop(), and the run number keeps one batch
// from passing through both.
void BatchScanController::finishRun() {
    m_elapsedMs = nowMs() - m_startedAtMs;
    // Counted before the store is told, since a listener that starts a new batch clears m_rows.
    const int added = static_cast<int>(m_rows.size());
    // Not scanning before the store is told: its listeners (this screen among them) may act on the
    // notification, and a second stop or start must see the batch over.
    m_scanning = false;
    if (m_store) {
        m_store->addResults(m_rows);
        // The results are read again after addResults, so pruning works from the store's list as
        // it stands after the batch.
        pruneVisionCacheInBackground(m_store->results());
    }
    emit changed();
    emit finished(added);
}

void BatchScanController::stop() {
    if (!m_scanning) {
        return;
    }
    // A new number ends the stream at its next report; the rows so far are kept and stored now.
    ++m_run;
    // m_run has to be raised before this call: finishRun emits signals, and the old stream must
    // already be out of date by then.
    finishRun();
}

QCoro::Task<void> BatchScanController::_pickAndScanFolder() {
    QPointer<BatchScanController> self(this);
    // Held in the coroutine's frame so that the dialogs stay alive while the answer is awaited.
    std::shared_ptr<INativeDialogs> dialogs = dialogsOrPlatform(m_presetDialogs);
    std::optional<QString> folder;
    // Covers both the call and the wait, so a dialog that fails at either point ends in a snack
    // and leaves the last batch on screen.
    try {
        QCoro::Task<std::optional<QString>> asking = dialogs->pickFolder();
        folder = co_await asking;
    } catch (const std::exception& error) {
        if (self) {
            emit snack(QStringLiteral("Klasör seçme penceresi açılamadı: ") + QString::fromUtf8(error.what()));
        }
        co_return;
    }
    // No folder chosen means nothing is cleared: the rows of the previous batch stay.
    if (!self || !folder) {
        co_return;
    }
    QCoro::Task<void> scanning = _scanDirectory(*folder);
    co_await scanning;
}

QCoro::Task<void> BatchScanController::_scanSampleTestFolder() {
    // A folder set by the property wins over the search for one, but it must exist too, or the
    // same snack is shown.
    const std::optional<QString> folder = m_sampleFolder.isEmpty() ? findSampleFolder() : std::optional(m_sampleFolder);
    if (!folder || !QDir(*folder).exists()) {
        emit snack(QStringLiteral("Örnek optik form klasörü bulunamadı"));
        co_return;
    }
    QCoro::Task<void> scanning = _scanDirectory(*folder);
    co_await scanning;
}

namespace {
// Lets a plain method start a coroutine and drop the returned task, which QCoro runs to its end
// all the same. Exceptions have to stop here because nobody awaits the outer task.
QCoro::Task<void> detached(QCoro::Task<void> task) {
    try {
        co_await task;
    } catch (...) {
        // The scanner turns every file's trouble into a report; a dialog that cannot open ends here.
    }
}
} // namespace

void BatchScanController::startFolder(const QString& folder) {
    if (!m_scanning) {
        detached(_scanDirectory(folder));
    }
}

void BatchScanController::pickAndScan() {
    if (!m_scanning) {
        detached(_pickAndScanFolder());
    }
}

void BatchScanController::scanSampleFolder() {
    if (!m_scanning) {
        detached(_scanSampleTestFolder());
    }
}
