/*
 * Paints a round, enlarged view of the image and the corner overlay around a focal point. The
 * setters store their value and emit changed(), which the constructor ties to a repaint. The image
 * rectangle, the focal point and the overlay must share the same canvas coordinates, since paint()
 * maps them all with one transform.
 */
#include "corner_loupe.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

CornerLoupe::CornerLoupe(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &CornerLoupe::changed, this, [this] { update(); });
}

void CornerLoupe::setImagePath(const QString& path) {
    if (path == m_path) {
        return;
    }
    m_path = path;
    QImageReader reader(path);
    reader.setAutoTransform(true);  // the corners refer to the upright image, as the engine reads it
    // Three times the fitted view needs no more than this; a large photo is read smaller.
    constexpr int longSide = 2400;
    const QSize full = reader.size();
    if (full.isValid() && std::max(full.width(), full.height()) > longSide) {
        // A photo of 4800 x 3600 is read at 2400 x 1800. The bounding box is square, so a quarter
        // turn applied by the auto transform does not alter the limit.
        reader.setScaledSize(full.scaled(longSide, longSide, Qt::KeepAspectRatio));
    }
    // A failed read leaves a null image, which paint() skips.
    m_image = reader.read();
    emit changed();
}

void CornerLoupe::setImageRect(const QRectF& rect) {
    if (rect != m_imageRect) {
        m_imageRect = rect;
        emit changed();
    }
}

void CornerLoupe::setFocalPoint(QPointF focus) {
    if (focus != m_focus) {
        m_focus = focus;
        emit changed();
    }
}

void CornerLoupe::setOverlay(CornerQuadPainter* overlay) {
    if (overlay == m_overlay) {
        return;
    }
    if (m_overlay) {
        // Without this the previous overlay would go on triggering repaints.
        disconnect(m_overlay, nullptr, this, nullptr);
    }
    m_overlay = overlay;
    if (m_overlay) {
        connect(m_overlay, &CornerQuadPainter::changed, this, [this] { update(); });
    }
    emit changed();
}

void CornerLoupe::paint(QPainter* painter) {
    const QRectF box(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    QPainterPath circle;
    // The inset of 1.5 is half the ring's pen width, so the stroke stays inside the item.
    circle.addEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
    painter->save();
    painter->setClipPath(circle);
    painter->fillRect(box, QColor::fromRgba(0xFF05080F));
    // Canvas → loupe: the focus lands on the centre, enlarged.
    painter->translate(box.center());
    // The painter applies these steps to a point in reverse order: the focus moves to the origin,
    // the scale leaves it there, and the first translation puts it at the centre.
    painter->scale(kMagnification, kMagnification);
    painter->translate(-m_focus);
    if (!m_image.isNull()) {
        painter->drawImage(m_imageRect, m_image);
    }
    if (m_overlay) {
        m_overlay->paint(painter);
    }
    // Restoring drops the clip and the enlargement, so the ring and the plus sign keep their size
    // in item units.
    painter->restore();
    painter->setPen(QPen(QColor::fromRgba(0xFF22D3EE), 3));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
    // The plus sign marks the exact point.
    painter->setPen(QPen(QColor::fromRgba(0xFFF59E0B), 2));
    const QPointF c = box.center();
    painter->drawLine(c - QPointF(9, 0), c + QPointF(9, 0));
    painter->drawLine(c - QPointF(0, 9), c + QPointF(0, 9));
}
