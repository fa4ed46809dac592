/*
 * Declares a Qt Quick item whose picture follows entirely from its properties, which share a
 * single changed signal. The line colour is derived on each read from convex and the normal
 * colour, so it has no setter of its own. The item does not test the shape of the points: whoever
 * sets them must also set convex to match.
 */
#pragma once
// The corner editor's overlay: the image outside the quadrilateral darkened, a 4 × 4 grid, the
// outline (red while the corners cross) and one handle per corner.

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class CornerQuadPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY changed)
    Q_PROPERTY(QRectF imageRect READ imageRect WRITE setImageRect NOTIFY changed)
    Q_PROPERTY(int selectedCorner READ selectedCorner WRITE setSelectedCorner NOTIFY changed)
    Q_PROPERTY(int draggedCorner READ draggedCorner WRITE setDraggedCorner NOTIFY changed)
    Q_PROPERTY(bool convex READ convex WRITE setConvex NOTIFY changed)
    Q_PROPERTY(QColor normalColor READ normalColor WRITE setNormalColor NOTIFY changed)
    Q_PROPERTY(QColor selectedColor READ selectedColor WRITE setSelectedColor NOTIFY changed)
    // The line colour now in use (info, or red while not convex).
    Q_PROPERTY(QColor lineColor READ lineColor NOTIFY changed)

public:
    explicit CornerQuadPainter(QQuickItem* parent = nullptr);

    QVariantList points() const { return m_points; }
    void setPoints(const QVariantList& points);
    QRectF imageRect() const { return m_imageRect; }
    void setImageRect(const QRectF& rect);
    int selectedCorner() const { return m_selected; }
    void setSelectedCorner(int index);
    int draggedCorner() const { return m_dragged; }
    void setDraggedCorner(int index);
    bool convex() const { return m_convex; }
    void setConvex(bool convex);
    QColor normalColor() const { return m_normal; }
    void setNormalColor(const QColor& color);
    QColor selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const QColor& color);
    QColor lineColor() const;

    static QColor crossedColor() { return QColor(0xFF, 0x52, 0x52); }

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    // The body is in the .cpp, so the setters that use it are defined there too; an inline setter
    // here would give other translation units no body to instantiate.
    template <typename T> void assign(T& field, const T& value);

    // Corners in canvas coordinates, in order around the outline. A list of another length is
    // stored but not painted.
    QVariantList m_points;
    QRectF m_imageRect;
    // An index into the points; a value outside 0 to 3 highlights no handle.
    int m_selected = 0;
    // -1 matches no handle, so all four keep their full size.
    int m_dragged = -1;
    bool m_convex = true;
    QColor m_normal = Qt::cyan;
    QColor m_selectedColor = Qt::yellow;
};
