#pragma once
// The corner editor's quadrilateral: everything of the box outside the four corners dimmed (black at
// 45 %), the outline in the given colour, 2 wide. With any other number of points it paints nothing.

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PaperQuadPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Normalised points (x, y in 0 .. 1 of the item's size).
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit PaperQuadPainter(QQuickItem* parent = nullptr);
    QVariantList points() const { return m_points; }
    void setPoints(const QVariantList& points);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void paint(QPainter* painter) override;

signals:
    void pointsChanged();
    void colorChanged();

private:
    QVariantList m_points;
    QColor m_color = Qt::yellow;
};
