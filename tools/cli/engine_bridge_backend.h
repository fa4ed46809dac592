#pragma once
// velumo-cli's scan port on the real sources: the batch folder scanner for folders (engine when
// installed, on-device reader otherwise, PDFs page by page) and the single-image source for one
// image, exactly as the batch and single-image screens use them.

#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "omr_data/sources/engine_bridge/single_image_scan_source.h"
#include "tools/cli/cli_backend.h"

class EngineBridgeBackend final : public CliScanBackend {
public:
    // stopRequested (none = never): asked before each batch of a folder scan; true ends the scan
    // after the files being read.
    explicit EngineBridgeBackend(std::function<bool()> stopRequested = {})
        : m_stopRequested(std::move(stopRequested)) {}

    QStringList discoverFiles(const QString& folder) override;
    QCoro::AsyncGenerator<CliFileReport> scanFolder(QString folder, ExamTemplate examTemplate) override;
    QCoro::Task<OmrSheetResult> readImage(QString imagePath, std::optional<QList<PaperCorner>> corners,
                                          ExamTemplate examTemplate, QString studentNumber) override;
    void releaseCachedImages(const QList<OmrSheetResult>& results) override;

private:
    std::function<bool()> m_stopRequested;
    BatchFolderScannerSource m_batch;
    SingleImageScanSource m_single;
};

// The command-line report of one scanned file.
CliFileReport cliReportFrom(const BatchScanFileProgress& progress);
