#pragma once
// Reads every answer-sheet image (and every page of every PDF) of one folder against a template and
// reports each as it is done, in file order, as an asynchronous stream.
//
// With an engine each image goes to the vision engine, four processes at a time; a file the engine
// fails on, or finds no answer form in, is reported with the engine's message. Only when no engine is
// installed, or the one installed cannot be started, does the on-device reader read the files' pixels
// in a background worker (as many at a time as there are processors, 2 .. 8). A PDF page is rendered to a grey PNG
// in the cache folder and then read like an image. A file that is rejected or cannot be read becomes
// a report with a failure; it never ends the scan.
//
// The scanner holds only its configuration (resolver, processor count); one instance serves the
// batch screen and the store. It must outlive the streams and tasks it hands out.

#include "omr_data/sources/engine_bridge/batch_scan_file_progress.h"
#include "omr_data/sources/engine_bridge/vision_engine_call.h"
#include "omr_data/sources/engine_bridge/vision_engine_resolver.h"
#include "omr_data/sources/engine_bridge/vision_output.h"
#include "omr_domain/entities/omr_entities.h"
#include "omr_domain/policies/scoring_policy.h"

#include <QByteArray>
#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <functional>
#include <optional>

class BatchFolderScannerSource {
public:
    // The engine processes run at once when nobody asks for another count.
    static constexpr int kDefaultEngineJobs = 4;

    // processorCount none = QThread::idealThreadCount() at scan time. engineJobs: how many engine
    // processes run at once (at least 1).
    explicit BatchFolderScannerSource(VisionEngineResolver resolver = VisionEngineResolver(),
                                      std::optional<int> processorCount = std::nullopt,
                                      int engineJobs = kDefaultEngineJobs);

    // The folder's direct image and PDF files (".jpg", ".jpeg", ".png", ".webp", ".tif", ".tiff",
    // ".pdf", any case), sorted by lower-cased full path; empty when the folder does not exist.
    // Links and sub-folders are skipped.
    static QStringList discoverFiles(const QString& folder);

    // One report per image and per PDF page, in file order; ends without a report for an empty folder.
    // Stopping the iteration (destroying the generator) cancels the scan at the next report.
    // stopBeforeNext, when given, is asked before each batch (each file, for streamFiles) starts: true
    // ends the stream there, after every file already being read has been reported (an interrupted
    // command-line scan).
    QCoro::AsyncGenerator<BatchScanFileProgress> scanFolder(QString folder, ExamTemplate examTemplate,
                                                            std::function<bool()> stopBeforeNext = {}) const;
    // The same for a chosen list of files, read in the order given (a share of a folder).
    QCoro::AsyncGenerator<BatchScanFileProgress> scanFiles(QStringList files, ExamTemplate examTemplate,
                                                           std::function<bool()> stopBeforeNext = {}) const;
    // The same reports in the same order, for long unattended runs: instead of batches that wait for
    // their slowest file, a new file starts as soon as any of the batchSize() running ones is done,
    // so that every engine process stays busy. Reports wait in file order; stopping the iteration
    // lets the files already started finish and starts no more.
    QCoro::AsyncGenerator<BatchScanFileProgress> streamFiles(QStringList files, ExamTemplate examTemplate,
                                                             std::function<bool()> stopBeforeNext = {}) const;

    // Re-reads a stored result through the engine with eight corner numbers. None when there is no
    // engine, the image is gone, or the engine reports a failure; malformed output throws.
    QCoro::Task<std::optional<OmrSheetResult>> rescanWithCorners(QList<double> corners, OmrSheetResult result,
                                                                 ExamTemplate examTemplate) const;
    // The same re-read with the reason of a failure: the engine's own sentence when it answered
    // without a reading (no answer form on the page, for one); empty for a result and for failures
    // the engine did not explain (no engine, the image gone, a crash).
    struct RescanOutcome {
        std::optional<OmrSheetResult> result;
        QString failureMessage;
    };
    QCoro::Task<RescanOutcome> rescanReporting(QList<double> corners, OmrSheetResult result,
                                               ExamTemplate examTemplate) const;

    // engineJobs with an engine (each file is a process of its own); otherwise the processor count
    // in 2 .. 8.
    int batchSize(bool engineFound) const;
    const VisionEngineResolver& resolver() const { return m_resolver; }

    // ---- named steps ----

    // One unit of work: an image file, or one page of a PDF.
    struct ScanItem {
        QString path;
        QString fileName;
        // 0-based position in the scan, used in the result id.
        int position = 0;
        // 0-based page of a PDF or of a multi-page TIFF; none for an image (and for a PDF that
        // cannot be opened).
        std::optional<int> pdfPage;
        // The pages of that PDF or TIFF; 0 for an image.
        int pageCount = 0;
    };
    // Files to items: a PDF that opens and a TIFF of several pages give one item per page; any other
    // file gives one item.
    static QList<ScanItem> _planItems(const QStringList& files);

    // What a scan of some files needs before it reads any: the engine, the cache folder and the items.
    struct ScanPlan {
        std::optional<VisionEngineCommand> command;
        QString outDir;
        QList<ScanItem> items;
        // Set when the cache folder cannot be made private: then nothing is read, every item reports it.
        std::optional<QString> cacheProblem;
    };
    QCoro::Task<ScanPlan> _planScan(QStringList files) const;

    QCoro::Task<BatchScanFileProgress> _processSingleFile(ScanItem item, ExamTemplate examTemplate,
                                                          std::optional<VisionEngineCommand> command,
                                                          QString outDir) const;
    // The result of an image from the engine's "ok" answer: its reading scored, an unread number left
    // empty and an unread name taken from the file. Malformed answers throw.
    static OmrSheetResult _engineResult(const ScanItem& item, const QString& imagePath,
                                        const nlohmann::ordered_json& object, const ExamTemplate& examTemplate);
    // JPEG, PNG, PDF, TIFF and WebP signatures; fewer than 4 bytes are never valid.
    static bool _hasValidHeader(const QByteArray& bytes);
    // One engine call for an image (a batch read, or a rescan when corners are given), judged by the
    // output protocol. Malformed output (a last line that is no JSON object) throws.
    QCoro::Task<VisionEngineOutcome> _callVisionCli(VisionEngineCommand command, QString outDir,
                                                    QString imagePath, ExamTemplate examTemplate,
                                                    QList<double> corners) const;

    struct ParsedVisionResult {
        VisionReading reading;
        ScoringOutcome outcome;
    };
    // Whole-number choices only; processingMs defaults to 100; scored against the template.
    static ParsedVisionResult _parseVisionResult(const nlohmann::ordered_json& object,
                                                 const ExamTemplate& examTemplate);
    // The name up to its last "." when that dot stands after the first character.
    static QString _cleanStudentLabel(const QString& fileName);

private:
    VisionEngineResolver m_resolver;
    std::optional<int> m_processorCount;
    int m_engineJobs = kDefaultEngineJobs;
};
