// velumo-bench-session: what keeping the session costs. Adds results one by one and as one batch
// (milliseconds per result), saves batches of 300 (a class's stack of sheets), and times the start
// of a store rebuilt from a database of that many results.
//
//   velumo-bench-session [COUNT] [FOLDER]     COUNT results (10000), databases under FOLDER

#include "app/bootstrap/velumo_store.h"
#include "app/session/session_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// A 40-question sheet as the engine reports it: choices, a key, two strips, identity fields.
OmrSheetResult sheet(int n) {
    ChoiceList choices;
    ChoiceList key;
    for (int q = 0; q < 40; ++q) {
        // Blank when (7q + n) % 6 is 5, otherwise an option from 0 to 4. With n = 0, q = 1 gives 7
        // % 6 = 1, so option 7 % 5 = 2 is marked, while q = 5 gives 35 % 6 = 5 and stays blank.
        // Adding n shifts the pattern from sheet to sheet.
        choices.append((q * 7 + n) % 6 == 5 ? Choice() : Choice((q * 7 + n) % 5));
        key.append((3 * q + 1) % 5);
    }
    // Different n give different ids, numbers, names and paths. The score counts are constants,
    // not worked out from choices and key.
    return OmrSheetResult{
        .id = QStringLiteral("omr_%1").arg(1765000000000LL + n),
        .studentNumber = QStringLiteral("%1").arg(100000 + n),
        .studentName = QStringLiteral("ÖĞRENCİ %1").arg(n),
        .booklet = QStringLiteral("A"),
        .correctCount = 22,
        .wrongCount = 10,
        .blankCount = 8,
        .netScore = 19.5,
        .processingMs = 180 + n % 50,
        .suspectStrips = {SuspectStrip{.questionIndex = 4,
                                       .kind = SuspectKind::doubleMark,
                                       .choices = {0, 2},
                                       .levels = {0.8, 0.1, 0.7, 0.1, 0.05}},
                          SuspectStrip{.questionIndex = 17, .kind = SuspectKind::ambiguous, .choices = {3}}},
        .imagePath = QStringLiteral("/home/ogretmen/tarama/sayfa_%1.jpg").arg(n),
        .flatImagePath = QStringLiteral("/home/ogretmen/.local/share/Velumo/images/flat_%1.jpg").arg(n),
        .overlayImagePath = QStringLiteral("/home/ogretmen/.local/share/Velumo/images/overlay_%1.jpg").arg(n),
        .detectedChoices = choices,
        .answerKey = key,
        .choiceCount = 5,
        .engineNote = QStringLiteral("bubblescope OpenCV"),
        .paperCorners = QList<double>{0.03, 0.02, 0.97, 0.025, 0.975, 0.98, 0.02, 0.985},
        .cornersSource = QStringLiteral("auto"),
        .tcKimlikNo = QStringLiteral("1234567890%1").arg(n % 10),
        .detectedFields = {OmrDetectedField{.kind = QStringLiteral("studentNumber"),
                                            .label = QStringLiteral("Öğrenci No"),
                                            .value = QStringLiteral("%1").arg(100000 + n),
                                            .columns = 6,
                                            .rows = 10,
                                            .markedCount = 6}}};
}

// Covers n from from to from + count - 1, so calls with ranges that do not overlap never repeat an
// id.
QList<OmrSheetResult> sheets(int from, int count) {
    QList<OmrSheetResult> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        list.append(sheet(from + i));
    }
    return list;
}

// An outcome other than opened ends the program with status 1, so callers need no check of their
// own. Calling it again with the same folder, once the earlier store is gone, brings back what was
// saved there.
std::unique_ptr<VelumoStore> keptStore(const QString& folder) {
    auto store = std::make_unique<VelumoStore>();
    if (velumo::session::startSession(*store, folder, {}, nullptr) != SessionOpening::Outcome::opened) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(folder), qPrintable(store->sessionNotice()));
        std::exit(1);
    }
    return store;
}

// Works on a copy, so the caller's order survives the sort. An even count gives the upper of the
// two middle values: 10, 20, 30, 40 yields 30. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // At least 300, so the loop over batches of 300 runs at least once and its median and maximum
    // have a value to work on. Text that is not a number reads as 0 and also becomes 300.
    const int count = argc > 1 ? std::max(300, atoi(argv[1])) : 10000;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::currentPath();
    QDir().mkpath(root);
    // The databases go into a new folder below root, so the disk being measured is the one chosen
    // on the command line. Declared ahead of the stores, it is removed only after they have been
    // destroyed.
    QTemporaryDir work(QDir(root).filePath(QStringLiteral("bench-session-XXXXXX")));
    std::printf("session database under %s, %d results of 40 questions (synchronous=FULL, WAL)\n",
                qPrintable(work.path()), count);

    // One by one, as single-image reads arrive.
    {
        auto store = keptStore(work.filePath(QStringLiteral("single")));
        // Opening the store and generating the sheets both happen before the clock starts, so only
        // the adding is timed.
        const QList<OmrSheetResult> list = sheets(0, count);
        QElapsedTimer clock;
        clock.start();
        for (const OmrSheetResult& r : list) {
            store->addResult(r);
        }
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        std::printf("addResult one by one:  %8.1f ms for %d = %.3f ms per result\n", ms, count, ms / count);
    }
    // One batch of everything, as a folder scan ends.
    {
        // The start measurement at the end opens this same folder again, so the name must match
        // there and the whole list must have been added.
        auto store = keptStore(work.filePath(QStringLiteral("batch")));
        const QList<OmrSheetResult> list = sheets(0, count);
        QElapsedTimer clock;
        clock.start();
        store->addResults(list);
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        std::printf("addResults one batch:  %8.1f ms for %d = %.3f ms per result\n", ms, count, ms / count);
    }
    // Batches of 300 into a growing database (target: under 100 ms each).
    {
        auto store = keptStore(work.filePath(QStringLiteral("batches")));
        std::vector<double> times;
        // Runs full batches only: count = 1000 gives from = 0, 300 and 600 and leaves the last 100
        // out. Passing from on to sheets gives each batch new ids.
        for (int from = 0; from + 300 <= count; from += 300) {
            const QList<OmrSheetResult> list = sheets(from, 300);
            QElapsedTimer clock;
            clock.start();
            store->addResults(list);
            times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        std::printf(
            "addResults of 300:     median %.1f ms, worst %.1f ms over %zu batches (target < 100 ms)\n",
            median(times), *std::max_element(times.begin(), times.end()), times.size());
    }
    // The start: a store rebuilt from the database of count results (target: under 500 ms).
    {
        std::vector<double> times;
        qsizetype restored = 0;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer clock;
            clock.start();
            // The store lives for one pass, so the next start opens the database afresh. The time
            // is taken before the store is destroyed, which keeps closing out of the figure.
            auto store = keptStore(work.filePath(QStringLiteral("batch")));
            times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            // Printed with the times, so a start that brought back fewer than count results can be
            // seen.
            restored = store->results().size();
        }
        std::printf("start on %lld results: median %.1f ms, worst %.1f ms over 5 starts (target < 500 ms)\n",
                    static_cast<long long>(restored), median(times),
                    *std::max_element(times.begin(), times.end()));
    }
    return 0;
}
