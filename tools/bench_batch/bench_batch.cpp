// Folder-scan throughput without a vision engine: draws a folder of answer sheets, scans it with the
// batch scanner (every sheet read by the on-device reader in background workers) and prints sheets
// per second with the batch size and the core count.
//
// usage: velumo-bench-batch [sheet count = 200] [folder = a fresh temporary folder]

#include "imageio/image_io.h"
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <opencv2/imgproc.hpp>

namespace {

// An A4 sheet at 150 dpi on a dark desk, with 30 rows of five bubbles and one filled per row.
void drawSheet(const QString& path, int seed) {
    cv::Mat image(1754 + 160, 1240 + 120, CV_8UC3, cv::Scalar(45, 45, 50));
    const cv::Rect paper(60, 80, 1240, 1754);
    image(paper).setTo(cv::Scalar(245, 245, 240));
    for (int row = 0; row < 30; ++row) {
        for (int choice = 0; choice < 5; ++choice) {
            const cv::Point centre(paper.x + 300 + choice * 120, paper.y + 260 + row * 46);
            const bool filled = (row * 7 + seed) % 5 == choice;
            cv::circle(image, centre, 16, cv::Scalar(30, 30, 30), filled ? cv::FILLED : 2, cv::LINE_AA);
        }
    }
    imageio::writeJpeg(QFile::encodeName(path).toStdString(), image, 90);
}

struct ScanFigures {
    int reports = 0;
    int failures = 0;
};

QCoro::Task<ScanFigures> scanAll(const BatchFolderScannerSource* scanner, QString folder,
                                 ExamTemplate examTemplate) {
    ScanFigures figures;
    QCoro::AsyncGenerator<BatchScanFileProgress> stream = scanner->scanFolder(folder, examTemplate);
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        ++figures.reports;
        figures.failures += (*it).result ? 0 : 1;
    }
    co_return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir scratch;
    const QString folder =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.filePath(QStringLiteral("sheets"));
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString path =
            QDir(folder).filePath(QStringLiteral("sheet_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        if (!QFile::exists(path)) {
            drawSheet(path, i);
        }
    }

    // An empty executable and working folder: no engine can be found, the on-device reader reads all.
    const QString nowhere = scratch.filePath(QStringLiteral("no-engine"));
    QDir().mkpath(nowhere);
    const BatchFolderScannerSource scanner{VisionEngineResolver(nowhere, nowhere)};
    ExamTemplate examTemplate{.templateId = QStringLiteral("bench"),
                              .templateTitle = QStringLiteral("Bench"),
                              .questionCount = 30,
                              .choiceCount = 5,
                              .answerKey = ChoiceList(30, 0)};

    QElapsedTimer timer;
    timer.start();
    ScanFigures figures;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        figures = co_await scanAll(&scanner, folder, examTemplate);
        loop.quit();
    };
    QCoro::Task<> running = run();
    if (figures.reports == 0 && !running.isReady()) {
        loop.exec();
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    std::printf("sheets: %d (%d failed)\n", figures.reports, figures.failures);
    std::printf("batch size: %d, cores: %d\n", scanner.batchSize(false), QThread::idealThreadCount());
    std::printf("seconds: %.2f\n", seconds);
    std::printf("sheets per second: %.1f\n", figures.reports / seconds);
    return figures.reports == count ? 0 : 1;
}
