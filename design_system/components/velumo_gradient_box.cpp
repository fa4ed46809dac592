/*
 * Paints a rounded rectangle with a corner-to-corner gradient. The setters store a value only if
 * it differs, then emit the shared signal and schedule a repaint.
 */
#include "velumo_gradient_box.h"

#include <QLinearGradient>
#include <QPainter>

VelumoGradientBox::VelumoGradientBox(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void VelumoGradientBox::setFrom(const QColor& c) {
    if (c != m_from) {
        m_from = c;
        emit appearanceChanged();
        update();
    }
}

void VelumoGradientBox::setTo(const QColor& c) {
    if (c != m_to) {
        m_to = c;
        emit appearanceChanged();
        update();
    }
}

void VelumoGradientBox::setRadius(double r) {
    // qFuzzyCompare is relative, so against 0, the default radius, even a tiny difference counts
    // as a change; adding 1 to both sides makes near-zero values compare equal.
    if (!qFuzzyCompare(r + 1, m_radius + 1)) {
        m_radius = r;
        emit appearanceChanged();
        update();
    }
}

void VelumoGradientBox::paint(QPainter* painter) {
    const QRectF box(0, 0, width(), height());
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, m_from);
    gradient.setColorAt(1, m_to);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(box, m_radius, m_radius);
}
