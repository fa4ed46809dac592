// The streaming folder read: a fixed number of workers each take the next file as soon as they are
// free, and the reports go out in file order as they become ready. A batch waits for its slowest
// file (a 300-dpi photo beside 1-bit scans), leaving engine processes idle; here none waits.
#include "omr_data/sources/engine_bridge/batch_file_reading.h"
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <exception>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace {

// Shared by the reporting stream and its workers; it lives as long as any of them runs, so a
// stream that is dropped early leaves its workers something valid to finish with.
struct StreamState {
    BatchFolderScannerSource scanner;
    ExamTemplate examTemplate;
    BatchFolderScannerSource::ScanPlan plan;
    // One per item, fulfilled by whichever worker read it.
    std::vector<QPromise<BatchScanFileProgress>> reports;
    qsizetype next = 0;
    // The listener stopped: workers start no further file.
    bool stopped = false;
    // Asked before each file starts; true halts the stream there (an interrupted command-line scan).
    std::function<bool()> stopBeforeNext;
    // The first item no worker will read once the stream was halted; none while it runs.
    std::optional<qsizetype> haltedAt;
    std::vector<QCoro::Task<void>> workers;
};

// Every item not yet taken is finished with an empty stand-in (awaiting a future reads its result), so
// that the reporting loop, waiting in file order, wakes up and ends at the first of them.
void haltRemaining(StreamState& state) {
    if (!state.haltedAt) {
        state.haltedAt = state.next;
    }
    for (; state.next < state.plan.items.size(); ++state.next) {
        QPromise<BatchScanFileProgress>& report = state.reports[static_cast<std::size_t>(state.next)];
        report.addResult(BatchScanFileProgress{});
        report.finish();
    }
}

QCoro::Task<void> streamWorker(std::shared_ptr<StreamState> state) {
    while (!state->stopped && state->next < state->plan.items.size()) {
        if (state->stopBeforeNext && state->stopBeforeNext()) {
            haltRemaining(*state);
            break;
        }
        const qsizetype i = state->next++;
        QPromise<BatchScanFileProgress>& report = state->reports[static_cast<std::size_t>(i)];
        if (state->plan.cacheProblem) {
            report.addResult(cacheFailureReport(state->plan.items[i], *state->plan.cacheProblem));
            report.finish();
            continue;
        }
        try {
            QCoro::Task<BatchScanFileProgress> reading = state->scanner._processSingleFile(
                state->plan.items[i], state->examTemplate, state->plan.command, state->plan.outDir);
            report.addResult(co_await reading);
        } catch (...) {
            // A file that cannot be read at all ends the stream at its place, as in a batch.
            report.setException(std::current_exception());
        }
        report.finish();
    }
    // The state holds this worker's task; letting go here lets the state go once the stream is done.
    state.reset();
}

struct StopWorkersOnExit {
    std::shared_ptr<StreamState> state;
    ~StopWorkersOnExit() { state->stopped = true; }
};

} // namespace

QCoro::AsyncGenerator<BatchScanFileProgress>
BatchFolderScannerSource::streamFiles(QStringList files, ExamTemplate examTemplate,
                                      std::function<bool()> stopBeforeNext) const {
    if (files.isEmpty()) {
        co_return;
    }
    QCoro::Task<ScanPlan> planning = _planScan(files);
    // Awaited on its own: GCC 12 mishandles a co_await inside the initialiser of a temporary.
    ScanPlan plan = co_await planning;
    auto state = std::make_shared<StreamState>(
        StreamState{.scanner = *this, .examTemplate = examTemplate, .plan = std::move(plan),
                    .stopBeforeNext = std::move(stopBeforeNext)});
    const StopWorkersOnExit stopOnExit{state};
    const qsizetype total = state->plan.items.size();
    state->reports.resize(static_cast<std::size_t>(total));
    std::vector<QFuture<BatchScanFileProgress>> ready;
    for (QPromise<BatchScanFileProgress>& report : state->reports) {
        report.start();
        ready.push_back(report.future());
    }
    const qsizetype workers = std::min<qsizetype>(batchSize(state->plan.command.has_value()), total);
    for (qsizetype w = 0; w < workers; ++w) {
        state->workers.push_back(streamWorker(state));
    }

    for (qsizetype i = 0; i < total; ++i) {
        QFuture<BatchScanFileProgress>& future = ready[static_cast<std::size_t>(i)];
        co_await qCoro(future).waitForFinished();
        if (state->haltedAt && i >= *state->haltedAt) {
            co_return; // halted: no worker read this one, nor any after it
        }
        BatchScanFileProgress report = future.result(); // rethrows a worker's failure
        report.index = static_cast<int>(i + 1);
        report.total = static_cast<int>(total);
        co_yield report;
    }
}
