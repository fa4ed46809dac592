#include "test_window_host.h"

TestWindowHost::TestWindowHost(QObject* parent) : QObject(parent) {
    m_handler.setWindow(this);
    m_controls.setChannel(&m_channel);
    m_controls.init();
}

void TestWindowHost::setAttached(bool attached) {
    if (attached == m_attached) {
        return;
    }
    m_attached = attached;
    m_channel.setHostHandler(attached ? MethodChannel::Handler([this](const QString& m, const QVariant& a) {
        return m_handler.handle(m, a);
    })
                                      : MethodChannel::Handler());
    emit attachedChanged();
}

void TestWindowHost::systemSetMaximized(bool maximized) {
    setState(maximized);
}

void TestWindowHost::sendToApp(const QString& method, const QVariant& argument) {
    m_channel.sendToApp(method, argument);
}

void TestWindowHost::maximize() {
    record("maximize");
    setState(true);
}

void TestWindowHost::restore() {
    record("restore");
    setState(false);
}

void TestWindowHost::record(const QString& call) {
    m_calls.append(call);
    emit callsChanged();
}

void TestWindowHost::setState(bool maximized) {
    if (maximized != m_maximized) {
        m_maximized = maximized;
        emit maximizedChanged();
    }
    m_handler.reportMaximized(maximized); // as the window's state-change notification would
}
