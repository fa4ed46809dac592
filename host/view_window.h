#pragma once

#include "resize_band.h"
#include "window_channel_handler.h"

#include <QPoint>
#include <QQuickView>
#include <QSize>
#include <functional>
#include <memory>

class MethodChannel;
class QScreen;

namespace velumo::host {

// The frameless main window. It keeps the system's move and resize behaviour through an invisible band
// along its edges (the application draws its own title bar), serves the window channel, and shows
// itself only once the application's root exists, painted in the page colour, so there is no white flash.
class ViewWindow : public QQuickView, private WindowOps {
    Q_OBJECT
public:
    // Builds the application inside the view; returns false when it could not be created.
    using AppStarter = std::function<bool(QQuickView& view, MethodChannel* channel)>;

    explicit ViewWindow(AppStarter startApp);
    ~ViewWindow() override;

    // Places the window (logical origin and size; the origin picks the screen), starts the application
    // and shows the window. False when the application could not be started.
    bool openWindow(const QString& title, QPoint origin, QSize size);

    MethodChannel* windowChannel() const { return m_channel.get(); }
    WindowChannelHandler& channelHandler() { return m_handler; }

    static QScreen* screenNearest(QPoint point);

    static constexpr int kRevealTimeoutMs = 1000;

signals:
    // The first frame is on screen and the window is opaque.
    void revealed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void revealAfterFirstFrame();
    HitZone zoneAt(QPointF globalPos) const;

    bool isMaximized() const override;
    void maximize() override;
    void restore() override;
    void minimize() override;
    void startMove() override;
    void close() override;

    AppStarter m_startApp;
    std::unique_ptr<MethodChannel> m_channel;
    WindowChannelHandler m_handler;
    bool m_bandCursor = false;
};

} // namespace velumo::host
