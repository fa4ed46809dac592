#include "view_window.h"

#include "method_channel.h"
#include "window_placement.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <limits>
#include <memory>

#ifdef VELUMO_HOST_WIN32
#include "win32_frame.h"
#endif

namespace velumo::host {

ViewWindow::ViewWindow(AppStarter startApp)
    : m_startApp(std::move(startApp)),
      m_channel(std::make_unique<MethodChannel>(QStringLiteral("velumo/window"))),
      m_handler(m_channel.get()) {
    // Frameless, but still a normal top-level window: the system keeps its minimise, maximise and
    // snap behaviour, and the band below gives back edge resizing.
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint);
    setResizeMode(QQuickView::SizeRootObjectToView);
    m_handler.setWindow(this);
    connect(this, &QWindow::windowStateChanged, this,
            [this](Qt::WindowState state) { m_handler.reportMaximized(state == Qt::WindowMaximized); });
}

ViewWindow::~ViewWindow() {
    m_handler.setWindow(nullptr);
}

QScreen* ViewWindow::screenNearest(QPoint point) {
    QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const qint64 dx = point.x() < g.left() ? g.left() - point.x() : std::max(0, point.x() - g.right());
        const qint64 dy = point.y() < g.top() ? g.top() - point.y() : std::max(0, point.y() - g.bottom());
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = screen;
        }
    }
    return best;
}

bool ViewWindow::openWindow(const QString& title, QPoint origin, QSize size) {
    setTitle(title);
    QScreen* screen = screenNearest(origin);
    // Qt already works in logical pixels on every monitor, so the placement runs at scale 1 in that
    // space; the system turns it into the monitor's physical pixels.
    std::optional<QRect> workArea;
    if (screen) {
        setScreen(screen);
        workArea = screen->availableGeometry();
    }
    setGeometry(computeWindowPlacement(origin, size, 1.0, workArea));
    setMinimumSize(effectiveMinimumSize(1.0, workArea));

    if (!m_startApp || !m_startApp(*this, m_channel.get()) || status() == QQuickView::Error ||
        !rootObject()) {
        return false;
    }
#ifdef VELUMO_HOST_WIN32
    win32::applyFrameSetup(winId());
    win32::watchSystemTheme(winId());
#endif
    revealAfterFirstFrame();
    show();
    return true;
}

void ViewWindow::revealAfterFirstFrame() {
    // The window is mapped fully transparent and made opaque once the scene graph has put its first
    // frame on screen, so the user never sees an empty or half-drawn window. Where the platform cannot
    // make windows transparent this does nothing; a safety timer reveals the window if no frame comes.
    setOpacity(0.0);
    auto reveal = std::make_shared<QMetaObject::Connection>();
    auto once = [this, reveal] {
        disconnect(*reveal);
        setOpacity(1.0);
        emit revealed();
    };
    *reveal = connect(this, &QQuickWindow::frameSwapped, this, once, Qt::QueuedConnection);
    QTimer::singleShot(kRevealTimeoutMs, this, [this, once] {
        if (opacity() < 1.0) {
            once();
        }
    });
}

HitZone ViewWindow::zoneAt(QPointF globalPos) const {
    // The band is measured in the monitor's physical pixels, as the system measures its own borders.
    const double dpr = devicePixelRatio();
    const QRect g = geometry();
    const EdgeRect rect{static_cast<int>(std::floor(g.left() * dpr)),
                        static_cast<int>(std::floor(g.top() * dpr)),
                        static_cast<int>(std::floor((g.left() + g.width()) * dpr)),
                        static_cast<int>(std::floor((g.top() + g.height()) * dpr))};
    const QPoint p(static_cast<int>(std::floor(globalPos.x() * dpr)),
                   static_cast<int>(std::floor(globalPos.y() * dpr)));
    return bandHitTest(rect, p, resizeBandWidth(96.0 * dpr), isMaximized() || visibility() == FullScreen);
}

void ViewWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const HitZone zone = zoneAt(event->globalPosition());
        if (zone != HitZone::client) {
            event->accept();
            startSystemResize(edgesFor(zone));
            return;
        }
    }
    QQuickView::mousePressEvent(event);
}

void ViewWindow::mouseMoveEvent(QMouseEvent* event) {
    QQuickView::mouseMoveEvent(event);
    if (event->buttons() != Qt::NoButton) {
        return;
    }
    const HitZone zone = zoneAt(event->globalPosition());
    if (zone != HitZone::client) {
        setCursor(cursorFor(zone));
        m_bandCursor = true;
    } else if (m_bandCursor) {
        unsetCursor();
        m_bandCursor = false;
    }
}

bool ViewWindow::isMaximized() const {
    return windowStates().testFlag(Qt::WindowMaximized);
}

void ViewWindow::maximize() {
    showMaximized();
}

void ViewWindow::restore() {
    showNormal();
}

void ViewWindow::minimize() {
    showMinimized();
}

void ViewWindow::startMove() {
    if (QQuickItem* grabber = mouseGrabberItem()) {
        grabber->ungrabMouse(); // the system's move loop takes the pointer from here
    }
    startSystemMove();
}

void ViewWindow::close() {
    // Posted, like a close message: the reply to "close" is sent before the window goes away.
    QMetaObject::invokeMethod(
        this, [this] { QQuickView::close(); }, Qt::QueuedConnection);
}

} // namespace velumo::host
