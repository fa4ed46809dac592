/*
 * Paints the overlay wholly from the item's stored properties, back to front: dimming, grid,
 * outline, then handles, so each later layer covers the earlier ones. The setters pass through
 * assign, which emits changed only when a value differs; the constructor ties that signal to
 * update(), so no setter has to ask for a repaint itself.
 */
#include "corner_quad_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace {
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}
QPointF along(QPointF from, QPointF to, double t) {
    return from + (to - from) * t;
}
} // namespace

CornerQuadPainter::CornerQuadPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &CornerQuadPainter::changed, this, [this] { update(); });
}

template <typename T> void CornerQuadPainter::assign(T& field, const T& value) {
    if (field == value) {
        return;
    }
    field = value;
    emit changed();
}

void CornerQuadPainter::setPoints(const QVariantList& points) { assign(m_points, points); }
void CornerQuadPainter::setImageRect(const QRectF& rect) { assign(m_imageRect, rect); }
void CornerQuadPainter::setSelectedCorner(int index) { assign(m_selected, index); }
void CornerQuadPainter::setDraggedCorner(int index) { assign(m_dragged, index); }
void CornerQuadPainter::setConvex(bool convex) { assign(m_convex, convex); }
void CornerQuadPainter::setNormalColor(const QColor& color) { assign(m_normal, color); }
void CornerQuadPainter::setSelectedColor(const QColor& color) { assign(m_selectedColor, color); }

QColor CornerQuadPainter::lineColor() const {
    return m_convex ? m_normal : crossedColor();
}

void CornerQuadPainter::paint(QPainter* painter) {
    // Any count but four paints nothing, not even the dimming, and guarantees that p[0] to p[3]
    // exist below.
    if (m_points.size() != 4) {
        return;
    }
    QList<QPointF> p;
    for (const QVariant& v : m_points) {
        p.append(v.toPointF());
    }
    painter->setRenderHint(QPainter::Antialiasing, true);

    QPainterPath quad;
    quad.moveTo(p[0]);
    quad.lineTo(p[1]);
    quad.lineTo(p[2]);
    quad.lineTo(p[3]);
    quad.closeSubpath();

    // The mask darkens only the image, not the stage around it.
    QPainterPath outside;
    outside.addRect(m_imageRect);
    painter->fillPath(outside.subtracted(quad), QColor::fromRgba(0x99000000));

    const QColor line = lineColor();
    painter->setPen(QPen(withAlpha(line, 0.35), 1));
    // Points 0-1-2-3 run around the outline, so edge 3 to 2 runs the same way as 0 to 1; pairing
    // 0-1 with 2-3 instead would make the grid lines cross. With p[0] at (0, 0) and p[1] at (100,
    // 0), t = 0.25 starts a line at (25, 0).
    for (double t : {0.25, 0.5, 0.75}) {
        painter->drawLine(along(p[0], p[1], t), along(p[3], p[2], t));
        painter->drawLine(along(p[0], p[3], t), along(p[1], p[2], t));
    }
    QPen outlinePen(line, 2.5);
    outlinePen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(outlinePen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(quad);

    for (int i = 0; i < 4; ++i) {
        // The dragged handle shrinks from radius 11 to 6, and its halo from 17 to 12, leaving more
        // of the image visible around the corner.
        const double r = i == m_dragged ? 6 : 11;
        const QColor color = i == m_selected ? m_selectedColor : m_normal;
        painter->setPen(Qt::NoPen);
        painter->setBrush(withAlpha(color, 0.25));
        painter->drawEllipse(p[i], r + 6, r + 6);
        painter->setPen(QPen(color, 3));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(p[i], r, r);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawEllipse(p[i], 2.5, 2.5);
    }
}
