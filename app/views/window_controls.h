#pragma once

#include "method_channel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The application's side of "velumo/window": tracks whether the window is maximized and sends the
// window commands of the title bar. Every failure (no host, no handler, an error reply) is swallowed
// and leaves the state as it was; the title bar then simply does nothing.
class WindowControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isMaximized READ isMaximized NOTIFY isMaximizedChanged)
    Q_PROPERTY(bool initialized READ initialized NOTIFY initializedChanged)

public:
    explicit WindowControls(QObject* parent = nullptr);

    // The channel the host serves; null (or never set) behaves like a host that never answers.
    void setChannel(MethodChannel* channel);
    MethodChannel* channel() const { return m_channel; }

    bool isMaximized() const { return m_isMaximized; }
    bool initialized() const { return m_initialized; }

    // Once only: installs the handler for the host's messages and asks "isMaximized" in the background.
    Q_INVOKABLE void init();
    Q_INVOKABLE void startDrag();
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void close();

signals:
    void isMaximizedChanged();
    void initializedChanged();

private:
    void call(const QString& method, bool replyIsState);
    void setMaximized(bool maximized);
    MethodReply handleHostCall(const QString& method, const QVariant& argument);

    QPointer<MethodChannel> m_channel;
    bool m_isMaximized = false;
    bool m_initialized = false;
};
