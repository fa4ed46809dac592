/*
 * Runs the asynchronous folder scan to its end from ordinary blocking code. A coroutine collects
 * the readings into shared state while the caller keeps the event loop turning, and the store is
 * touched only once the whole scan has finished, so a timeout adds nothing.
 */
#include "screenshot_store_fill.h"

#include "app/bootstrap/velumo_store.h"
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "screenshot_openers.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

namespace velumo::tools {

namespace {
// Held through shared pointers by both the coroutine and its caller, so it stays valid for
// whichever of them ends last.
struct FillState {
    QList<OmrSheetResult> results;
    bool finished = false;
};

// Parameters are taken by value so that the coroutine's frame owns them across suspensions.
QCoro::Task<void> scanInto(std::shared_ptr<BatchFolderScannerSource> scanner, QStringList files,
                           ExamTemplate examTemplate, std::shared_ptr<FillState> state) {
    auto stream = scanner->scanFiles(files, examTemplate);
    QCORO_FOREACH(const BatchScanFileProgress& progress, stream) {
        // Files that gave no result are skipped, so the final count can be lower than the number
        // of files.
        if (progress.result) {
            state->results.append(*progress.result);
        }
    }
    state->finished = true;
}
} // namespace

int fillStoreFromFolder(VelumoStore& store, const QString& folder, QString* error, int timeoutMs) {
    auto fail = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return -1;
    };
    const QStringList files = BatchFolderScannerSource::discoverFiles(folder);
    if (files.isEmpty()) {
        return fail(QStringLiteral("Klasörde okunacak görsel yok: %1").arg(folder));
    }
    auto scanner = std::make_shared<BatchFolderScannerSource>();
    auto state = std::make_shared<FillState>();
    auto task = scanInto(scanner, files, store.activeTemplate(), state);
    if (!waitUntil([&state] { return state->finished; }, timeoutMs)) {
        return fail(QStringLiteral("Klasör zamanında okunamadı: %1").arg(folder));
    }
    store.addResults(state->results);
    return static_cast<int>(state->results.size());
}

} // namespace velumo::tools
