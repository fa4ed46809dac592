#pragma once

#include "method_channel.h"
#include "window_channel_handler.h"
#include "window_controls.h"

#include <QObject>
#include <QStringList>

// A host for QML tests: the real channel and channel handler over a window that only records what it
// was asked to do. `controls` is an initialised WindowControls talking to it.
class TestWindowHost : public QObject, private velumo::host::WindowOps {
    Q_OBJECT
    Q_PROPERTY(WindowControls* controls READ controls CONSTANT)
    Q_PROPERTY(bool maximized READ isMaximized NOTIFY maximizedChanged)
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged)

public:
    explicit TestWindowHost(QObject* parent = nullptr);

    WindowControls* controls() { return &m_controls; }
    QStringList calls() const { return m_calls; }
    bool attached() const { return m_attached; }
    void setAttached(bool attached);

    // The system changed the window state by itself (a keyboard shortcut, a snap).
    Q_INVOKABLE void systemSetMaximized(bool maximized);
    // A raw message from the host, with any argument.
    Q_INVOKABLE void sendToApp(const QString& method, const QVariant& argument);

signals:
    void maximizedChanged();
    void callsChanged();
    void attachedChanged();

private:
    bool isMaximized() const override { return m_maximized; }
    void maximize() override;
    void restore() override;
    void minimize() override { record("minimize"); }
    void startMove() override { record("startDrag"); }
    void close() override { record("close"); }
    void record(const QString& call);
    void setState(bool maximized);

    MethodChannel m_channel{QStringLiteral("velumo/window")};
    velumo::host::WindowChannelHandler m_handler{&m_channel};
    WindowControls m_controls;
    QStringList m_calls;
    bool m_maximized = false;
    bool m_attached = true;
};
