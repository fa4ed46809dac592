/*
 * Lets a test play the user's file choice, the paper detection and the sheet reading in a fixed
 * order. The three calls have separate queues, so a script for one does not shift the others,
 * while the delay is shared by them all.
 */
#pragma once
// A picker and source whose answers a test scripts: each call takes the next scripted outcome (a
// value, or an exception to raise), optionally after a delay, and records what it was given.

#include "app/features/scan/single_image_scan_port.h"
#include "omr_domain/failures/single_image_scan_exception.h"

#include <QCoro/QCoroTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <stdexcept>

class FakeScanPort final : public ISingleImageScanPort {
public:
    std::deque<std::function<std::optional<QString>()>> picks;
    std::deque<std::function<PaperDetection()>> detections;
    std::deque<std::function<OmrSheetResult()>> reads;
    std::chrono::milliseconds delay{0};

    QList<std::optional<QList<PaperCorner>>> detectCorners;
    QStringList readNumbers;
    QList<std::optional<QList<PaperCorner>>> readCorners;

    QCoro::Task<std::optional<QString>> pickImageFile() override {
        co_await wait();
        co_return next(picks)();
    }
    QCoro::Task<PaperDetection> detectPaper(QString, std::optional<QList<PaperCorner>> corners) override {
        // Recorded before the wait, so a test can already see the corners while the call is still
        // pending.
        detectCorners.append(corners);
        co_await wait();
        co_return next(detections)();
    }
    QCoro::Task<OmrSheetResult> readSheet(std::optional<QList<PaperCorner>> corners, QString, QString studentNumber,
                                          ExamTemplate) override {
        readCorners.append(corners);
        readNumbers.append(studentNumber);
        co_await wait();
        co_return next(reads)();
    }

private:
    QCoro::Task<void> wait() {
        // With no delay the timer is skipped, and the scripted outcome follows without a trip
        // through the event loop.
        if (delay.count() > 0) {
            co_await QCoro::sleepFor(delay);
        }
    }
    template <typename F>
    static F next(std::deque<F>& queue) {
        // front() on an empty deque is undefined, so an unplanned call raises an error that names
        // the cause.
        if (queue.empty()) {
            throw std::logic_error("nothing scripted for this call");
        }
        F f = queue.front();
        // Removed before the caller runs it, so an outcome that throws is used up as well and the
        // next call gets the next one.
        queue.pop_front();
        return f;
    }
};

inline PaperDetection detectionOf(QString source, QList<PaperCorner> corners = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}},
                                  QString flat = QStringLiteral("/tmp/flat.jpg")) {
    // Members are initialised in this order, so source is copied here first and only then moved
    // into cornersSource.
    return PaperDetection{.sourcePreviewPath = source,
                          .flatImagePath = flat,
                          .corners = corners,
                          .cornersSource = std::move(source),
                          .previewWidth = 800,
                          .previewHeight = 1000};
}
