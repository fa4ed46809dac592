/*
 * Sends window commands to the host over a MethodChannel and mirrors the host's maximized flag.
 * The flag can change by two routes, a reply to a call or a message from the host, and both end in
 * setMaximized. setChannel has to come before init, because init installs the message handler
 * once, on the channel set at that moment.
 */
#include "window_controls.h"

WindowControls::WindowControls(QObject* parent) : QObject(parent) {}

void WindowControls::setChannel(MethodChannel* channel) {
    m_channel = channel;
}

void WindowControls::init() {
    if (m_initialized) {
        return;
    }
    // Set before the signal, so a slot that calls init again returns at once.
    m_initialized = true;
    emit initializedChanged();
    if (m_channel) {
        m_channel->setAppHandler([this](const QString& method, const QVariant& argument) {
            return handleHostCall(method, argument);
        });
    }
    call(QStringLiteral("isMaximized"), true);
}

MethodReply WindowControls::handleHostCall(const QString& method, const QVariant& argument) {
    // Only a real boolean counts; "true", 1 or null are not a window state.
    if (method == QLatin1String("maximizedChanged") && argument.metaType() == QMetaType::fromType<bool>()) {
        setMaximized(argument.toBool());
    }
    return MethodReply::success();
}

void WindowControls::startDrag() {
    call(QStringLiteral("startDrag"), false);
}

void WindowControls::minimize() {
    call(QStringLiteral("minimize"), false);
}

void WindowControls::toggleMaximize() {
    call(QStringLiteral("toggleMaximize"), true);
}

void WindowControls::close() {
    call(QStringLiteral("close"), false);
}

void WindowControls::call(const QString& method, bool replyIsState) {
    if (!m_channel) {
        return; // no host answers: the same as an error reply, swallowed
    }
    // The reply may arrive after this object is gone; the QPointer then reads null and the reply
    // is dropped.
    QPointer<WindowControls> self(this);
    m_channel->invokeHost(method, {}, [self, replyIsState](const MethodReply& reply) {
        if (!self || !replyIsState || !reply.isSuccess()) {
            return;
        }
        if (reply.value.metaType() == QMetaType::fromType<bool>()) {
            self->setMaximized(reply.value.toBool());
        }
    });
}

void WindowControls::setMaximized(bool maximized) {
    if (maximized == m_isMaximized) {
        return;
    }
    m_isMaximized = maximized;
    emit isMaximizedChanged();
}
