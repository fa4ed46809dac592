/*
 * Draws the paper's outline over a preview and darkens all that lies outside it. The points are
 * fractions of the item's size, scaled at each paint, so new points, colour or size only need a
 * repaint.
 */
#include "paper_quad_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

PaperQuadPainter::PaperQuadPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void PaperQuadPainter::setPoints(const QVariantList& points) {
    m_points = points;
    emit pointsChanged();
    update();
}

void PaperQuadPainter::setColor(const QColor& color) {
    if (color == m_color) {
        return;
    }
    m_color = color;
    emit colorChanged();
    update();
}

void PaperQuadPainter::paint(QPainter* painter) {
    // Until there are exactly four points nothing is drawn, not even the shade.
    if (m_points.size() != 4) {
        return;
    }
    QPolygonF quad;
    for (const QVariant& v : m_points) {
        const QPointF p = v.toPointF();
        quad << QPointF(p.x() * width(), p.y() * height());
    }
    QPainterPath box;
    box.addRect(QRectF(0, 0, width(), height()));
    QPainterPath inside;
    inside.addPolygon(quad);
    inside.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    // Subtracting the quad from the full box leaves the inside untouched, so the paper keeps its
    // brightness.
    painter->fillPath(box.subtracted(inside), QColor(0, 0, 0, 115)); // 45 % of 255
    painter->setPen(QPen(m_color, 2.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolygon(quad);
}
