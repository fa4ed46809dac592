#pragma once
// velumo-cli's scan port on the real sources: the batch folder scanner for folders (engine when
// installed, on-device reader otherwise, PDFs page by page) and the single-image source for one
// image, as the batch and single-image screens use them; folders are read streaming, with every
// engine process kept busy (as many as there are processors unless --jobs says otherwise).

#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "omr_data/sources/engine_bridge/single_image_scan_source.h"
#include "tools/cli/cli_backend.h"

class EngineBridgeBackend final : public CliScanBackend {
public:
    // stopRequested (none = never): asked before each file of a folder scan starts; true ends the
    // scan once the files being read are reported.
    explicit EngineBridgeBackend(std::function<bool()> stopRequested = {})
        : m_stopRequested(std::move(stopRequested)) {}

    QStringList discoverFiles(const QString& folder) override;
    QCoro::AsyncGenerator<CliFileReport> scanFolder(QString folder, ExamTemplate examTemplate) override;
    QCoro::AsyncGenerator<CliFileReport>
    scanFiles(QString folder, QStringList files, ExamTemplate examTemplate, std::optional<int> jobs) override;
    QCoro::Task<OmrSheetResult> readImage(QString imagePath, std::optional<QList<PaperCorner>> corners,
                                          ExamTemplate examTemplate, QString studentNumber) override;
    void releaseCachedImages(const QList<OmrSheetResult>& results) override;

private:
    std::function<bool()> m_stopRequested;
    SingleImageScanSource m_single;
};

// The command-line report of one scanned file.
CliFileReport cliReportFrom(const BatchScanFileProgress& progress);
