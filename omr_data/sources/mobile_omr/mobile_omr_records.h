#pragma once
// The plain values the on-device reader's worker steps hand back: what the paper detection wrote
// and found, and what the bubble reading decided. They are copied out of the background worker.

#include "omr_domain/entities/choice_letters.h"

#include <QList>
#include <QString>
#include <array>

// One paper corner as [x, y], fractions of the preview image's width and height.
using CornerPair = std::array<double, 2>;
// Top-left, top-right, bottom-right, bottom-left when complete; any other length means "not given".
using CornerPairs = QList<CornerPair>;

// The outcome of _detectPaperSync.
struct MobileDetectionRecord {
    // The upright, width-capped preview image ("mob_src_<t>.jpg").
    QString sourcePreviewPath;
    // The axis-aligned crop of the preview ("mob_flat_<t>.jpg").
    QString flatImagePath;
    CornerPairs corners;
    // "auto" or "manual".
    QString cornersSource;
    int previewWidth = 0;
    int previewHeight = 0;
    // Elapsed time, 1 .. 99999.
    int processingMs = 1;
};

// The outcome of _readSheetSync.
struct MobileReadingRecord {
    QString flatImagePath;
    // The flat image with a circle drawn round every bubble ("mob_overlay_<t>.jpg").
    QString overlayImagePath;
    CornerPairs corners;
    QString cornersSource;
    // One entry per question; none = blank.
    ChoiceList detectedChoices;
    // 0-based, ascending, each at most once.
    QList<int> suspectIndices;
    // Mean luminance (0 .. 255) of every bubble, per question in choice order; the review screen
    // shows these as mark levels of the flagged questions.
    QList<QList<double>> bubbleLuminance;
    // Elapsed time including the detection, 1 .. 99999.
    int processingMs = 1;
};
