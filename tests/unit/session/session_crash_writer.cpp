// A stand-in for a program that is killed while it saves: it opens the session of the folder given,
// then adds results without end, one by one and in batches of three, and prints each id on its own
// line once the change that holds it has returned (so committed). The crash test kills it at random.

#include "session_fixtures.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: session_crash_writer DATA_DIR RUN\n");
        return 2;
    }
    const QString run = QString::fromLocal8Bit(argv[2]);
    auto store = session_test::storeOn(QString::fromLocal8Bit(argv[1]));
    if (!store->sessionKept() || !store->sessionNotice().isEmpty()) {
        std::fprintf(stderr, "not kept: %s\n", store->sessionNotice().toUtf8().constData());
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0;; i += 4) {
        store->addResult(session_test::fullResult(QStringLiteral("%1-%2").arg(run).arg(i), i));
        std::printf("%s-%d\n", qPrintable(run), i);
        std::fflush(stdout);
        store->addResults({session_test::fullResult(QStringLiteral("%1-%2").arg(run).arg(i + 1), i + 1),
                           session_test::fullResult(QStringLiteral("%1-%2").arg(run).arg(i + 2), i + 2),
                           session_test::fullResult(QStringLiteral("%1-%2").arg(run).arg(i + 3), i + 3)});
        std::printf("%s-%d\n%s-%d\n%s-%d\n", qPrintable(run), i + 1, qPrintable(run), i + 2, qPrintable(run),
                    i + 3);
        std::fflush(stdout);
        if (!store->sessionNotice().isEmpty()) {
            std::fprintf(stderr, "not saved: %s\n", store->sessionNotice().toUtf8().constData());
            return 4;
        }
    }
}
