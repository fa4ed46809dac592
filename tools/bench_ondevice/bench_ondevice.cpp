// Times the on-device reader on a generated 12-megapixel camera JPEG (4000 x 3000, a white answer
// sheet with pencil marks on a dark table): paper detection alone, detection + reading, and only
// decoding the same file. Prints the medians and the ratio reading / decoding, the figure to watch:
// the preview is capped at 1200 pixels, so everything beyond the decode should cost little.
//
// usage: velumo-bench-ondevice [RUNS]   (default 7)

#include "imageio/image_io.h"
#include "omr_data/sources/mobile_omr/bubble_grid.h"
#include "omr_data/sources/mobile_omr/mobile_omr_processor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

constexpr int kQuestions = 40;
constexpr int kChoices = 5;

cv::Mat cameraPhoto() {
    cv::Mat photo(3000, 4000, CV_8UC3, cv::Scalar(52, 48, 45));
    const cv::Rect paper(520, 180, 2960, 2640);
    photo(paper).setTo(cv::Scalar(236, 238, 240));
    // Pencil marks where the reader will look once it has cut the paper out of the preview.
    const CornerPairs corners =
        MobileOmrProcessor::_estimatePaperCorners(MobileOmrProcessor::_previewOf(photo));
    const double scale = 4000.0 / MobileOmrProcessor::kPreviewWidth;
    const int x0 = static_cast<int>(std::round(corners[0][0] * 1200)),
              y0 = static_cast<int>(std::round(corners[0][1] * 900));
    const int w = static_cast<int>(std::round((corners[1][0] - corners[0][0]) * 1200));
    const int h = static_cast<int>(std::round((corners[2][1] - corners[0][1]) * 900));
    const BubbleGrid grid = bubbleGridFor(w, h, kQuestions, kChoices);
    for (int q = 0; q < kQuestions; ++q) {
        const BubbleGrid::Point at = grid.centre(q, (q * 3) % kChoices);
        cv::circle(photo, cv::Point(cvRound((x0 + at.x) * scale), cvRound((y0 + at.y) * scale)),
                   cvRound((grid.radius - 1) * scale), cv::Scalar(40, 40, 45), cv::FILLED);
    }
    // Sensor noise: a flat synthetic picture would compress to a fraction of a real photo's size
    // and decode unrealistically fast.
    cv::Mat noise(photo.size(), CV_16SC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(7));
    cv::Mat noisy;
    photo.convertTo(noisy, CV_16SC3);
    noisy += noise;
    noisy.convertTo(photo, CV_8UC3);
    return photo;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double elapsedMs(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "velumo-bench-ondevice: no temporary folder\n");
        return 1;
    }
    const QString image = scratch.filePath(QStringLiteral("camera_12mp.jpg"));
    const QString cache = scratch.filePath(QStringLiteral("velumo_omr_cache"));
    if (!imageio::writeJpeg(QFile::encodeName(image).toStdString(), cameraPhoto(), 92)) {
        std::fprintf(stderr, "velumo-bench-ondevice: cannot write %s\n", qPrintable(image));
        return 1;
    }
    const std::string local = QFile::encodeName(image).toStdString();
    const qint64 bytes = QFile(image).size();

    // One untimed round so that page cache and allocator are warm for every measurement.
    MobileOmrProcessor::_readSheetSync(cache, image, {}, kQuestions, kChoices);

    // The three measurements take turns, so that a change of clock speed during the run does not
    // favour one of them.
    std::vector<double> decodeTimes, detectTimes, readTimes;
    int marked = 0;
    for (int i = 0; i < runs; ++i) {
        decodeTimes.push_back(elapsedMs([&] {
            if (!imageio::decodeFile(local)) {
                std::abort();
            }
        }));
        detectTimes.push_back(elapsedMs([&] { MobileOmrProcessor::_detectPaperSync(cache, image, {}); }));
        readTimes.push_back(elapsedMs([&] {
            const MobileReadingRecord record =
                MobileOmrProcessor::_readSheetSync(cache, image, {}, kQuestions, kChoices);
            marked =
                static_cast<int>(std::count_if(record.detectedChoices.begin(), record.detectedChoices.end(),
                                               [](const Choice& c) { return c.has_value(); }));
        }));
    }
    const double decodeMs = median(decodeTimes);
    const double detectMs = median(detectTimes);
    const double readMs = median(readTimes);

    std::printf("ondevice: 4000x3000 JPEG (%.1f MB), median of %d runs\n", bytes / 1e6, runs);
    std::printf("  decode only            %8.1f ms\n", decodeMs);
    std::printf("  detectPaper            %8.1f ms\n", detectMs);
    std::printf("  detect + read          %8.1f ms   (%d of %d questions marked)\n", readMs, marked,
                kQuestions);
    std::printf("  ratio read / decode    %8.2f\n", readMs / decodeMs);
    return 0;
}
