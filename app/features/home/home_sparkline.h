#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velumo::home {
// The sparkline's points in a width × height box: x spread evenly, the smallest value at the bottom
// and the largest at the top (a flat line lies at the bottom). Fewer than two values give none.
QList<QPointF> sparklinePoints(const QList<double>& values, double width, double height);
} // namespace velumo::home

// A small open line of decoration values, stroked 2.0 wide with round caps and joins.
class HomeSparkline : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit HomeSparkline(QQuickItem* parent = nullptr);

    QVariantList values() const { return m_values; }
    void setValues(const QVariantList& values);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void valuesChanged();
    void colorChanged();

private:
    QVariantList m_values;
    QColor m_color = Qt::black;
};
