#pragma once
// The pieces of one folder-scan item that run in a background worker: reading the file, checking
// its header, rendering a PDF page, and the on-device reading. Inputs are copied in and results
// copied out; every failure is turned into a failure marker here, so nothing is thrown across the
// worker boundary.

#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"

#include <QString>
#include <memory>
#include <optional>

// An item read from disk and ready to be read as an image.
struct PreparedScanItem {
    qint64 bytes = 0;
    // Set when the item cannot be read further; then imagePath is empty.
    std::shared_ptr<const OmrFailure> failure;
    // The image to read: the file itself, or the PNG of the PDF page in outDir.
    QString imagePath;
};

PreparedScanItem prepareScanItem(const BatchFolderScannerSource::ScanItem& item, const QString& outDir);

// A page (of a PDF or a multi-page TIFF) is read from its own image in the cache; when it gives no
// result (no answer form on it, a blank back page, the engine's failure) nothing will ever refer to
// that image, and it is removed at once.
void releasePageImageOfFailure(const BatchFolderScannerSource::ScanItem& item, const PreparedScanItem& prepared,
                               const QString& outDir, const BatchScanFileProgress& progress);

// What the on-device reader made of one image: a result or a failure.
struct OnDeviceReading {
    std::optional<OmrSheetResult> result;
    std::shared_ptr<const OmrFailure> failure;
};

// Reads the pixels with the on-device reader (no corners). The result keeps the reader's reading
// and engine note, but carries no identity it did not read: student number "" and booklet "-", so
// the sheet is flagged for the user instead of given a made-up number.
OnDeviceReading readScanItemOnDevice(const QString& outDir, const QString& imagePath,
                                     const ExamTemplate& examTemplate);

// The id of a folder-scan result: path + "_" + microseconds since the epoch + "_" + position.
QString batchResultId(const QString& path, int position);
// The student name a folder-scan result gets when none was read (the page for a PDF page).
QString batchStudentLabel(const BatchFolderScannerSource::ScanItem& item);

// The report of one item before it is read: its path, its name (" (sayfa N)" for a page) and size.
BatchScanFileProgress batchProgressOf(const BatchFolderScannerSource::ScanItem& item, qint64 bytes);
// The report of an item that is not read because the cache folder is not safe to write into.
BatchScanFileProgress cacheFailureReport(const BatchFolderScannerSource::ScanItem& item, const QString& problem);
