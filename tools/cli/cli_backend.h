#pragma once
// What velumo-cli needs from the scan sources, as a small port so that the command logic (progress,
// summary, exit status, export) is tested without an engine, and so that the command line reads
// exactly the way the batch and single-image screens do through the real sources.

#include "omr_domain/entities/omr_entities.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// One file of a folder scan, finished.
struct CliFileReport {
    QString path;
    QString fileName;
    // 1-based running count and the number of files found.
    int index = 0;
    int total = 0;
    std::optional<OmrSheetResult> result;
    // Why the file gave no result (Turkish); empty when result is set.
    QString failureReason;
    // A PDF page: 0-based, and the number of pages its PDF gave; none and 0 for an image.
    std::optional<int> pdfPage;
    int pdfPageCount = 0;
};

// A failure that ends a command with a message for the user (Turkish, shown unchanged).
class CliScanError : public std::runtime_error {
public:
    explicit CliScanError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class CliScanBackend {
public:
    virtual ~CliScanBackend() = default;

    // The supported files of the folder, in scan order.
    virtual QStringList discoverFiles(const QString& folder) = 0;
    // One report per file, in order. May throw when the folder cannot be read on (the reports
    // already given stay valid).
    virtual QCoro::AsyncGenerator<CliFileReport> scanFolder(QString folder, ExamTemplate examTemplate) = 0;
    // The same for some of the folder's files (a share of discoverFiles, in that order), with `jobs`
    // engine processes at once (none = the backend's default). index and total count these files.
    // By default the folder's reports for the other files are dropped.
    virtual QCoro::AsyncGenerator<CliFileReport>
    scanFiles(QString folder, QStringList files, ExamTemplate examTemplate, std::optional<int> jobs);
    // Reads one image; corners as given (none = found automatically). studentNumber is used when the
    // sheet carries none. Throws CliScanError with the user-facing reason.
    virtual QCoro::Task<OmrSheetResult> readImage(QString imagePath,
                                                  std::optional<QList<PaperCorner>> corners,
                                                  ExamTemplate examTemplate, QString studentNumber) = 0;
    // After a scan, its export and its send: the cached images of these results (no export refers
    // to them) and old images nobody refers to are removed.
    virtual void releaseCachedImages(const QList<OmrSheetResult>& results) { Q_UNUSED(results); }
};
