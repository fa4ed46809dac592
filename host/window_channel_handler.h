#pragma once

#include "method_channel.h"

#include <QString>
#include <QVariant>

namespace velumo::host {

// What the channel needs of the main window.
class WindowOps {
public:
    virtual ~WindowOps() = default;
    virtual bool isMaximized() const = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    virtual void startMove() = 0;
    virtual void close() = 0;
};

// Serves "velumo/window": startDrag, minimize, toggleMaximize, isMaximized, close; unknown names get
// not-implemented. Without a window every call succeeds with null and does nothing. Tells the
// application "maximizedChanged" whenever the maximized state differs from the one last reported.
class WindowChannelHandler {
public:
    explicit WindowChannelHandler(MethodChannel* channel);
    ~WindowChannelHandler();
    WindowChannelHandler(const WindowChannelHandler&) = delete;
    WindowChannelHandler& operator=(const WindowChannelHandler&) = delete;

    void setWindow(WindowOps* window) { m_window = window; }
    MethodReply handle(const QString& method, const QVariant& argument);
    // Called on every window state change (and by toggleMaximize itself, before it replies, so that the
    // application hears "maximizedChanged" first even where the system confirms the state later).
    void reportMaximized(bool maximized);
    bool lastMaximized() const { return m_lastMaximized; }

private:
    MethodChannel* m_channel;
    WindowOps* m_window = nullptr;
    bool m_lastMaximized = false;
};

} // namespace velumo::host
