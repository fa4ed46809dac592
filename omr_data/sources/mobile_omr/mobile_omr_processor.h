#pragma once
// The on-device reader: used for single images (and by the folder scanner) when no vision engine is
// installed. It works on pixels alone: it finds the bright paper on a darker background, cuts out
// the axis-aligned bounding box of the paper corners as the flat sheet, lays a fixed answer grid over
// it, measures how dark each bubble is and decides per question which choice is marked.
//
// The class has no state; every function is static and thread-safe. The asynchronous entries run
// the pixel work in a QtConcurrent worker on copied values and pass its exceptions on unchanged:
// SingleImageScanException "Görsel çözümlenemedi" for an undecodable image, std::runtime_error for a
// file that cannot be read or written, std::invalid_argument for a crop that cannot be made or a
// template without choices.
//
// The functions with a leading underscore are the named steps of the reading; they are public so
// that tests and other workers can call them directly.

#include "omr_data/sources/mobile_omr/mobile_omr_records.h"
#include "omr_domain/entities/omr_entities.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <opencv2/core.hpp>
#include <optional>

class MobileOmrProcessor {
public:
    // Files written to the output folder, all JPEG, with t = a microsecond time stamp.
    static constexpr int kPreviewJpegQuality = 88; // "mob_src_<t>.jpg"
    static constexpr int kFlatJpegQuality = 90;    // "mob_flat_<t>.jpg"
    static constexpr int kOverlayJpegQuality = 88; // "mob_overlay_<t>.jpg"
    // Wider images are scaled down to this width before any analysis.
    static constexpr int kPreviewWidth = 1200;

    // Finds the paper (or takes the four given corners, cornersSource "manual") and writes the
    // preview and the flat image into cacheDir (std::runtime_error when it is not writable).
    static QCoro::Task<PaperDetection>
    detectPaper(QString cacheDir, std::optional<QList<PaperCorner>> corners, QString imagePath);

    // Detects the paper as detectPaper does, reads the answers of a template's
    // questionCount x choiceCount grid, writes the overlay and returns the scored result.
    static QCoro::Task<OmrSheetResult> readSheet(QString cacheDir, std::optional<QList<PaperCorner>> corners,
                                                 QString imagePath, QString studentNumber,
                                                 ExamTemplate examTemplate);

    // The same reading as readSheet, done entirely on the calling thread: for callers that already
    // are a background worker (the folder scanner). Throws what readSheet would.
    static OmrSheetResult readSheetSync(const QString& cacheDir,
                                        const std::optional<QList<PaperCorner>>& corners,
                                        const QString& imagePath, const QString& studentNumber,
                                        const ExamTemplate& examTemplate);

    // --- Paper detection and flattening ---

    // Decode, upright, preview, output folder, corners, flat crop; writes "mob_src_" and "mob_flat_".
    static MobileDetectionRecord _detectPaperSync(const QString& cacheDir, const QString& imagePath,
                                                  const CornerPairs& corners);
    // The upright image capped at 1200 pixels of width by nearest-pixel sampling (the image itself
    // when it is not wider).
    static cv::Mat _previewOf(const cv::Mat& upright);
    // The bright box found by coarse sampling, or default corners when no paper stands out.
    static CornerPairs _estimatePaperCorners(const cv::Mat& image);
    // The bounding box of the corners, copied out of image. Throws std::invalid_argument when fewer
    // than 10 pixels remain to the right or below its top-left corner.
    static cv::Mat _cropToCorners(const cv::Mat& image, const CornerPairs& corners);
    // cacheDir, created when missing, when a file can be written there; std::runtime_error otherwise
    // (never the image's own folder).
    static QString _resolveWritableDir(const QString& cacheDir);

    // --- Bubble sampling and sheet reading ---

    // Detection, grid reading of the flat image and the overlay file "mob_overlay_".
    static MobileReadingRecord _readSheetSync(const QString& cacheDir, const QString& imagePath,
                                              const CornerPairs& corners, int questionCount, int choiceCount);
    // Mean luminance 0.299 R + 0.587 G + 0.114 B of the filled disc; 255 when it lies outside image.
    static double _sampleBubbleLuminance(const cv::Mat& image, int centreX, int centreY, int radius);
    // Scores the record against the template and builds the result the review screens show.
    static OmrSheetResult _assembleResult(const MobileReadingRecord& record, const QString& imagePath,
                                          const QString& studentNumber, const ExamTemplate& examTemplate);

    // The corner pairs of a caller's corner list (empty when none is given).
    static CornerPairs _cornerPairsOf(const std::optional<QList<PaperCorner>>& corners);
};
