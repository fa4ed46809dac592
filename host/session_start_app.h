#pragma once
class MethodChannel;
class QQuickView;

namespace velumo::host {

// Starts the application and rebuilds its store from the kept session of the user's data folder;
// the store says so when the session could not be used (the window shows it).
bool startAppOnUserSession(QQuickView& view, MethodChannel* channel);

} // namespace velumo::host
