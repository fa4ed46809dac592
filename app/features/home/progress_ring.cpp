/*
 * Paints a circular progress ring. The setters go through changeTo(), which emits the shared
 * signal and schedules a repaint only when the stored value differs; paint() draws the full track
 * first and the progress over it.
 */
#include "progress_ring.h"

#include <QPainter>
#include <algorithm>

ProgressRing::ProgressRing(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ProgressRing::changeTo(auto& field, const auto& value) {
    if (field == value) {
        return;
    }
    field = value;
    emit changed();
    update();
}

void ProgressRing::setValue(double value) {
    // Clamped before the comparison, so setting 1.5 on a full ring changes nothing.
    changeTo(m_value, std::clamp(value, 0.0, 1.0));
}
void ProgressRing::setStrokeWidth(double width) {
    changeTo(m_strokeWidth, width);
}
void ProgressRing::setColor(const QColor& color) {
    changeTo(m_color, color);
}
void ProgressRing::setTrackColor(const QColor& color) {
    changeTo(m_trackColor, color);
}

void ProgressRing::paint(QPainter* painter) {
    // The pen reaches half its width beyond the outline on either side, so the box shrinks by one
    // full stroke width to stay inside the item.
    const double side = std::min(width(), height()) - m_strokeWidth;
    if (side <= 0) {
        return;
    }
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    QPen pen(m_trackColor, m_strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->drawEllipse(box);
    // Stops after the track: an empty ring shows no progress mark.
    if (m_value <= 0) {
        return;
    }
    pen.setColor(m_color);
    painter->setPen(pen);
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock: start at twelve and go
    // clockwise.
    if (m_value >= 1.0) {
        painter->drawEllipse(box);
    } else {
        // The negative span runs clockwise: 0.25 gives -1440, a quarter turn from twelve to three
        // o'clock.
        painter->drawArc(box, 90 * 16, -static_cast<int>(m_value * 360 * 16));
    }
}
