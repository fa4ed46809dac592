#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A circular progress ring: the track all round in `trackColor`, the share `value` (0 … 1) from the
// top, clockwise, in `color`, both `strokeWidth` wide with round ends, inside the item's square.
class ProgressRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY changed)

public:
    explicit ProgressRing(QQuickItem* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    void changeTo(auto& field, const auto& value);
    double m_value = 0;
    double m_strokeWidth = 7;
    QColor m_color = Qt::black;
    QColor m_trackColor = Qt::lightGray;
};
