#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A rounded box filled with a diagonal gradient from `from` (top left) to `to` (bottom right).
// Rectangle's own gradients run only horizontally or vertically.
class VelumoGradientBox : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor from READ from WRITE setFrom NOTIFY appearanceChanged)
    Q_PROPERTY(QColor to READ to WRITE setTo NOTIFY appearanceChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY appearanceChanged)

public:
    explicit VelumoGradientBox(QQuickItem* parent = nullptr);

    QColor from() const { return m_from; }
    void setFrom(const QColor& c);
    QColor to() const { return m_to; }
    void setTo(const QColor& c);
    double radius() const { return m_radius; }
    void setRadius(double r);

    void paint(QPainter* painter) override;

signals:
    void appearanceChanged();

private:
    QColor m_from = Qt::black;
    QColor m_to = Qt::black;
    double m_radius = 0;
};
