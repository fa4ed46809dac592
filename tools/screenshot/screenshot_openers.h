#pragma once
// Screens the screenshot tool can open over the shell by name (`--open NAME`).
//
// Each screen family registers its own openers in a file of its own, e.g.
//   static const velumo::tools::ScreenshotOpenerRegistration single{"single", &openSingle};
// An opener runs after the window has drawn its first frame (and after `--folder` was read into the
// store); it may run the event loop itself until its screen has settled (see waitUntil). It returns
// false with a Turkish message when the screen cannot be opened in the state asked for.

#include "screenshot_options.h"

#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QQuickView;
class VelumoStore;

namespace velumo::tools {

struct ScreenshotContext {
    QQuickView& view;
    // The root item (VelumoApp): `navigator`, `openScanHub()`, `selectedIndex`.
    QObject* root;
    VelumoStore* store;
    const ScreenshotOptions& options;
};

using ScreenshotOpenerFunction = std::function<bool(ScreenshotContext& context, QString* error)>;

struct ScreenshotOpener {
    ScreenshotOpenerFunction open;
    // The screen scans `--folder` itself, so the folder is not read into the store before it opens.
    bool scansFolder = false;
};

struct ScreenshotOpenerRegistration {
    ScreenshotOpenerRegistration(const char* name, ScreenshotOpenerFunction open, bool scansFolder = false);
};

// The opener registered under `name`, or none.
const ScreenshotOpener* findScreenshotOpener(const QString& name);
QStringList screenshotOpenerNames();

// Runs the event loop until `done` holds or `timeoutMs` passes; true when it held.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

} // namespace velumo::tools
