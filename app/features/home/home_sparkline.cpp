/*
 * Draws a list of numbers as an open line stretched to the item's size. The setters store values
 * or colour and request a repaint only on a real change; paint() then converts the values to
 * doubles, has sparklinePoints() map them to item coordinates, and strokes one path through the
 * points.
 */
#include "home_sparkline.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velumo::home {

QList<QPointF> sparklinePoints(const QList<double>& values, double width, double height) {
    QList<QPointF> points;
    const qsizetype n = values.size();
    if (n < 2) {
        return points;
    }
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const double min = *lo;
    // Equal values would divide by zero; with 1.0 each one scales to 0 and lands on the bottom
    // edge.
    const double range = *hi - *lo == 0 ? 1.0 : *hi - *lo;
    points.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // Item y grows downwards, hence the subtraction. Values 2, 4, 3 in a 100 × 20 box become
        // (0, 20), (50, 0), (100, 10).
        points.append({i * width / (n - 1), height - ((values.at(i) - min) / range) * height});
    }
    return points;
}

} // namespace velumo::home

HomeSparkline::HomeSparkline(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void HomeSparkline::setValues(const QVariantList& values) {
    if (values == m_values) {
        return;
    }
    m_values = values;
    emit valuesChanged();
    update();
}

void HomeSparkline::setColor(const QColor& color) {
    if (color == m_color) {
        return;
    }
    m_color = color;
    emit colorChanged();
    update();
}

void HomeSparkline::paint(QPainter* painter) {
    QList<double> numbers;
    for (const QVariant& v : m_values) {
        // An entry that does not convert to a number becomes 0 and still takes its place on the
        // line.
        numbers.append(v.toDouble());
    }
    const QList<QPointF> points = velumo::home::sparklinePoints(numbers, width(), height());
    if (points.isEmpty()) {
        return;
    }
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        path.lineTo(points.at(i));
    }
    QPen pen(m_color, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}
