// Bubble sampling and sheet reading: the fixed grid over the flat image, the per-bubble luminance,
// the mark decision per question and the overlay image.

#include "omr_data/sources/mobile_omr/bubble_grid.h"
#include "omr_data/sources/mobile_omr/mobile_omr_files.h"
#include "omr_data/sources/mobile_omr/mobile_omr_processor.h"
#include "omr_domain/failures/single_image_scan_exception.h"

#include <QDir>
#include <algorithm>
#include <chrono>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

using namespace mobile_omr;

namespace {

// Overlay outline colours, BGR.
const cv::Scalar kFlaggedChoiceColour(11, 158, 245); // amber (245, 158, 11)
const cv::Scalar kChosenChoiceColour(129, 185, 16);  // green (16, 185, 129)
const cv::Scalar kOtherBubbleColour(184, 163, 148);  // slate grey (148, 163, 184)
// Two pixels keep the outline visible once the overlay is shown scaled down on a phone-width screen.
constexpr int kOutlineThickness = 2;

// Only the decoder's refusal changes type here. A flat file that cannot be read at all already
// arrives as std::runtime_error and passes through, so the caller sees a file-system failure in
// both cases.
cv::Mat decodeFlatAgain(const QString& flatImagePath) {
    try {
        return decodeUprightBgr(flatImagePath);
    } catch (const SingleImageScanException&) {
        // We wrote this file a moment ago; failing to decode it is not the user's image's fault.
        throw std::runtime_error(
            (QStringLiteral("Düz görüntü yeniden okunamadı: ") + QDir::toNativeSeparators(flatImagePath))
                .toStdString());
    }
}

} // namespace

// Averages the pixels of the filled disc by walking its bounding square, clipped to the image, and
// keeping those within the radius. A bubble cut by the image edge is averaged over its visible
// part alone. With radius 3, 29 of the square's 49 pixels count.
double MobileOmrProcessor::_sampleBubbleLuminance(const cv::Mat& image, int centreX, int centreY,
                                                  int radius) {
    requireBgr(image);
    const int xFrom = std::max(centreX - radius, 0);
    const int xTo = std::min(image.cols - 1, centreX + radius);
    const int yFrom = std::max(centreY - radius, 0);
    const int yTo = std::min(image.rows - 1, centreY + radius);
    // Squares are taken in 64 bits, so a large radius or distance cannot overflow int.
    const long long radiusSquared = static_cast<long long>(radius) * radius;
    double sum = 0.0;
    long long kept = 0;
    for (int y = yFrom; y <= yTo; ++y) {
        const auto* row = image.ptr<cv::Vec3b>(y);
        const long long dy = y - centreY;
        for (int x = xFrom; x <= xTo; ++x) {
            const long long dx = x - centreX;
            if (dx * dx + dy * dy <= radiusSquared) {
                const cv::Vec3b& bgr = row[x];
                // Index 2 is red because the pixels are BGR. The weights add up to 1, which keeps
                // the mean within 0 .. 255.
                sum += 0.299 * bgr[2] + 0.587 * bgr[1] + 0.114 * bgr[0];
                ++kept;
            }
        }
    }
    // A disc wholly outside the image keeps no pixel; 255 makes it count as blank white paper and
    // avoids dividing by zero.
    return kept == 0 ? 255.0 : sum / static_cast<double>(kept);
}

MobileReadingRecord MobileOmrProcessor::_readSheetSync(const QString& cacheDir, const QString& imagePath,
                                                       const CornerPairs& corners, int questionCount,
                                                       int choiceCount) {
    // Without a choice there is no pitch and no median; refuse before any file is written.
    if (choiceCount < 1) {
        throw std::invalid_argument(
            QStringLiteral("Şablonun şık sayısı en az 1 olmalı; bu şablonla okuma yapılamaz.").toStdString());
    }
    // The clock starts before detection, so processingMs covers both stages and the detection's
    // own figure is not added to it.
    const auto started = std::chrono::steady_clock::now();
    const MobileDetectionRecord detection = _detectPaperSync(cacheDir, imagePath, corners);

    // The bubbles are measured on the flat JPEG as read back from disk, so the luminances include
    // its compression and belong to the very file the record names.
    const cv::Mat flat = decodeFlatAgain(detection.flatImagePath);
    // A cv::Mat copy shares its pixels, hence the clone. Circles are drawn in the same loop that
    // samples later questions; drawn on flat, they could change the luminance of neighbouring
    // bubbles.
    cv::Mat overlay = flat.clone();
    const BubbleGrid grid = bubbleGridFor(flat.cols, flat.rows, questionCount, choiceCount);

    MobileReadingRecord record;
    record.flatImagePath = detection.flatImagePath;
    record.corners = detection.corners;
    record.cornersSource = detection.cornersSource;
    for (int question = 0; question < questionCount; ++question) {
        QList<double> luminance;
        luminance.reserve(choiceCount);
        for (int choice = 0; choice < choiceCount; ++choice) {
            const BubbleGrid::Point at = grid.centre(question, choice);
            luminance.append(_sampleBubbleLuminance(flat, at.x, at.y, grid.radius));
        }
        const BubbleDecision decision = classifyBubbles(luminance);
        record.detectedChoices.append(decision.choice);
        // Detected choices and luminances grow by one entry per question, blank ones included, so
        // a suspect index addresses both lists, as _assembleResult relies on.
        record.bubbleLuminance.append(luminance);
        if (decision.flagged) {
            record.suspectIndices.append(question);
        }
        for (int choice = 0; choice < choiceCount; ++choice) {
            // A blank equals no choice index, so all its bubbles get the grey outline even when
            // the question is flagged; the flag then shows only in suspectIndices.
            const bool chosen = decision.choice == choice;
            const cv::Scalar& colour = !chosen
                                           ? kOtherBubbleColour
                                           : (decision.flagged ? kFlaggedChoiceColour : kChosenChoiceColour);
            const BubbleGrid::Point at = grid.centre(question, choice);
            cv::circle(overlay, cv::Point(at.x, at.y), grid.radius, colour, kOutlineThickness);
        }
    }

    const QString folder = _resolveWritableDir(cacheDir);
    // The overlay takes a stamp of its own, later than the one shared by the preview and flat
    // files, so the three names cannot be matched by stamp.
    record.overlayImagePath = joinPath(folder, QStringLiteral("mob_overlay_%1.jpg").arg(uniqueMicrosStamp()));
    writeJpegOrThrow(record.overlayImagePath, overlay, kOverlayJpegQuality);

    record.processingMs = clampedElapsedMs(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count());
    return record;
}
