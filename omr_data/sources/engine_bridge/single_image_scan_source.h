#pragma once
// Finds the paper on one picked image and reads the sheet, for the single-image scan screen. Each
// call uses the vision engine when one is installed and otherwise the on-device reader, so the
// screen works the same either way.
//
// Failures a user can act on are raised as SingleImageScanException with a Turkish sentence; a
// malformed engine answer is an OmrJsonTypeError (shown as an unexpected error). Nothing is
// retried. The source keeps only its resolver; concurrent calls share nothing but cacheDir().

#include "omr_data/sources/engine_bridge/vision_engine_resolver.h"
#include "omr_domain/entities/omr_entities.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class SingleImageScanSource {
public:
    explicit SingleImageScanSource(VisionEngineResolver resolver = VisionEngineResolver());

    // The paper's corners, preview and flat image. Four given corners replace the detection (the
    // screen's flatten step); any other count is ignored.
    QCoro::Task<PaperDetection> detectPaper(QString imagePath,
                                            std::optional<QList<PaperCorner>> corners = std::nullopt) const;

    // Reads and scores the sheet. studentNumber is used when none is read; the base name of the
    // image stands in for an unread student name.
    QCoro::Task<OmrSheetResult> readSheet(std::optional<QList<PaperCorner>> corners, QString imagePath,
                                          QString studentNumber, ExamTemplate examTemplate) const;

    // The private cache folder (visionCacheDir), made ready for use: the engine's output folder and
    // the on-device reader's. Throws SingleImageScanException when it is not safe to use.
    static QString cacheDir();

    const VisionEngineResolver& resolver() const { return m_resolver; }

private:
    VisionEngineResolver m_resolver;
};
