#pragma once

class MethodChannel;
class QQmlEngine;
class QQuickView;

namespace velumo::app {

// Readies a QML engine for the application's modules: the resource import path, the store types, the
// default font. Used by the program, the screenshot tool and the QML tests alike.
void prepareEngine(QQmlEngine& engine);

// The application's entry: (1) the UI binding (fonts, locale, engine), (2) the window-control client,
// initialised once and listening on `channel` (null: no host), (3) the root view VelumoApp in `view`.
// Returns false when the root could not be created.
bool startVelumoApp(QQuickView& view, MethodChannel* channel);

} // namespace velumo::app
