/*
 * Carries calls between host and application by queuing lambdas on the event loop of the channel's
 * own thread. Both directions share that one queue, which is what keeps calls, messages and
 * replies in order. Handlers are looked up when a queued call runs, so one installed after the
 * call was made but before its delivery still serves it.
 */
#include "method_channel.h"

#include <QMetaObject>

MethodChannel::MethodChannel(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

void MethodChannel::setHostHandler(Handler handler) {
    m_hostHandler = std::move(handler);
}

void MethodChannel::setAppHandler(Handler handler) {
    m_appHandler = std::move(handler);
}

void MethodChannel::invokeHost(const QString& method, const QVariant& argument, ReplyCallback onReply) {
    QMetaObject::invokeMethod(
        this,
        [this, method, argument, onReply = std::move(onReply)] {
            const MethodReply reply = m_hostHandler ? m_hostHandler(method, argument)
                                                    : MethodReply::error(QString::fromLatin1(kUnavailable));
            if (!onReply) {
                return;
            }
            // The reply is queued behind anything the handler sent to the application meanwhile.
            QMetaObject::invokeMethod(
                this, [onReply, reply] { onReply(reply); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void MethodChannel::sendToApp(const QString& method, const QVariant& argument) {
    QMetaObject::invokeMethod(
        this,
        [this, method, argument] {
            // A message delivered while no handler is set is dropped, and the handler's reply is
            // discarded.
            if (m_appHandler) {
                m_appHandler(method, argument);
            }
        },
        Qt::QueuedConnection);
}
