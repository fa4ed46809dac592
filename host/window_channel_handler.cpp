/*
 * Carries the application's channel calls to the window and maximized-state changes back. The
 * constructor registers a lambda that captures this, and the destructor clears it, so the channel
 * must outlive the handler. Both toggleMaximize and outside state changes pass through
 * reportMaximized, which drops repeats.
 */
#include "window_channel_handler.h"

namespace velumo::host {

WindowChannelHandler::WindowChannelHandler(MethodChannel* channel) : m_channel(channel) {
    if (m_channel) {
        m_channel->setHostHandler(
            [this](const QString& method, const QVariant& argument) { return handle(method, argument); });
    }
}

WindowChannelHandler::~WindowChannelHandler() {
    if (m_channel) {
        m_channel->setHostHandler({});
    }
}

MethodReply WindowChannelHandler::handle(const QString& method, const QVariant&) {
    // Checked before the name, so without a window even an unknown method succeeds.
    if (!m_window) {
        return MethodReply::success();
    }
    if (method == QLatin1String("startDrag")) {
        m_window->startMove();
        return MethodReply::success();
    }
    if (method == QLatin1String("minimize")) {
        m_window->minimize();
        return MethodReply::success();
    }
    if (method == QLatin1String("toggleMaximize")) {
        if (m_window->isMaximized()) {
            m_window->restore();
        } else {
            m_window->maximize();
        }
        // Asked again, not assumed, so event and reply both carry the state the window now gives.
        const bool now = m_window->isMaximized();
        reportMaximized(now);
        return MethodReply::success(now);
    }
    if (method == QLatin1String("isMaximized")) {
        return MethodReply::success(m_window->isMaximized());
    }
    if (method == QLatin1String("close")) {
        m_window->close();
        return MethodReply::success();
    }
    return MethodReply::notImplemented();
}

void WindowChannelHandler::reportMaximized(bool maximized) {
    if (maximized == m_lastMaximized) {
        return;
    }
    // Stored before sending, so a nested report of the same value stops at the check above.
    m_lastMaximized = maximized;
    if (m_channel) {
        m_channel->sendToApp(QStringLiteral("maximizedChanged"), maximized);
    }
}

} // namespace velumo::host
