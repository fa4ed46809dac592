/*
 * Maps opener names to functions in one table that registration objects fill as they are
 * constructed, and provides the polling wait that openers use while the interface settles.
 */
#include "screenshot_openers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <map>

namespace velumo::tools {

namespace {
std::map<QString, ScreenshotOpener>& registry() {
    // Built on first call, so registration objects in other source files can use it during static
    // initialisation, whatever order those files initialise in.
    static std::map<QString, ScreenshotOpener> openers;
    return openers;
}
} // namespace

ScreenshotOpenerRegistration::ScreenshotOpenerRegistration(const char* name, ScreenshotOpenerFunction open,
                                                           bool scansFolder) {
    // A second registration under the same name replaces the first.
    registry()[QString::fromUtf8(name)] = ScreenshotOpener{std::move(open), scansFolder};
}

const ScreenshotOpener* findScreenshotOpener(const QString& name) {
    const auto found = registry().find(name);
    return found == registry().end() ? nullptr : &found->second;
}

QStringList screenshotOpenerNames() {
    QStringList names;
    for (const auto& [name, opener] : registry()) {
        names << name;
    }
    return names;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Tested only after `done` has failed, so even a zero timeout checks the condition once.
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace velumo::tools
