#pragma once
// The per-file report of a folder scan, and the failure markers it can carry.

#include "omr_domain/entities/omr_entities.h"
#include "omr_domain/failures/omr_failure.h"

#include <QString>
#include <memory>
#include <optional>

// A listed file (or PDF page) that could not be read at all: removed or locked after the listing, a
// PDF page that would not render, or the on-device reader giving up on it. Carries the system's
// reason so that the screen can say which file failed and why, while the scan goes on.
class FileReadFailure final : public OmrFailure {
public:
    explicit FileReadFailure(const QString& message) : OmrFailure(message) {}
};

// The installed vision engine failed on a file (it crashed, printed nothing, reported a failed
// status, or answered with malformed output). Carries the engine's own sentence. Such a file is never
// read by the on-device reader instead: its fixed grid would give answers unrelated to the sheet.
class EngineReadFailure final : public OmrFailure {
public:
    explicit EngineReadFailure(const QString& message) : OmrFailure(message) {}
};

struct BatchScanFileProgress {
    // The full path of the file (of the PDF for a PDF page).
    QString path;
    // The last segment of the path; for a PDF page followed by " (sayfa N)".
    QString fileName;
    // The size of the file in bytes (0 when it could not be read).
    qint64 bytes = 0;
    // 1-based count of reports given so far in this scan.
    int index = 0;
    // Number of reports the scan gives: the images plus the pages of every PDF.
    int total = 0;
    // For a PDF page: its 0-based page and the number of pages the PDF gave; none and 0 for an image.
    std::optional<int> pdfPage;
    int pdfPageCount = 0;
    // The reading, when the file was read.
    std::optional<OmrSheetResult> result;
    // Set when the file was rejected (a DecodeFailure), could not be read (a FileReadFailure) or the
    // engine failed on it (an EngineReadFailure); then result is none.
    std::shared_ptr<const OmrFailure> failure;

    bool isDecodeFailure() const { return dynamic_cast<const DecodeFailure*>(failure.get()) != nullptr; }
    bool isReadFailure() const { return dynamic_cast<const FileReadFailure*>(failure.get()) != nullptr; }
    bool isEngineFailure() const {
        return dynamic_cast<const EngineReadFailure*>(failure.get()) != nullptr;
    }
    QString failureMessage() const { return failure ? failure->message() : QString(); }
};
