#pragma once

#include "method_reply.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

// An in-process method channel between the host window and the application, e.g. "velumo/window".
// Calls carry a method name and one argument and are always delivered later from the event loop,
// never inside the caller, in the order they were made; replies travel the same way. So a message the
// host sends while it serves a call reaches the application before the reply to that call.
class MethodChannel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The host creates the window channel")
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    using Handler = std::function<MethodReply(const QString& method, const QVariant& argument)>;
    using ReplyCallback = std::function<void(const MethodReply& reply)>;

    static constexpr auto kUnavailable = "channel-unavailable";

    explicit MethodChannel(QString name, QObject* parent = nullptr);

    QString name() const { return m_name; }

    // Host side: serves the application's calls. Without a handler every call fails with kUnavailable.
    void setHostHandler(Handler handler);
    // Application side: serves the host's calls (whose replies the host does not wait for).
    void setAppHandler(Handler handler);
    bool hasAppHandler() const { return static_cast<bool>(m_appHandler); }

    // Application → host. `onReply` runs later on the event loop, exactly once (may be empty).
    void invokeHost(const QString& method, const QVariant& argument, ReplyCallback onReply);
    // Host → application, fire and forget.
    Q_INVOKABLE void sendToApp(const QString& method, const QVariant& argument = {});

private:
    QString m_name;
    Handler m_hostHandler;
    Handler m_appHandler;
};
