#pragma once
// The round magnifier shown while a corner is dragged: the canvas around the corner (the image and
// its overlay) enlarged three times, clipped to a circle, with a cyan ring.

#include "corner_quad_painter.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class CornerLoupe : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString imagePath READ imagePath WRITE setImagePath NOTIFY changed)
    // The rectangle the image is drawn in on the canvas.
    Q_PROPERTY(QRectF imageRect READ imageRect WRITE setImageRect NOTIFY changed)
    // The canvas point seen at the loupe's centre.
    Q_PROPERTY(QPointF focalPoint READ focalPoint WRITE setFocalPoint NOTIFY changed)
    Q_PROPERTY(CornerQuadPainter* overlay READ overlay WRITE setOverlay NOTIFY changed)

public:
    explicit CornerLoupe(QQuickItem* parent = nullptr);

    static constexpr double kMagnification = 3.0;

    QString imagePath() const { return m_path; }
    void setImagePath(const QString& path);
    QRectF imageRect() const { return m_imageRect; }
    void setImageRect(const QRectF& rect);
    QPointF focalPoint() const { return m_focus; }
    void setFocalPoint(QPointF focus);
    CornerQuadPainter* overlay() const { return m_overlay; }
    void setOverlay(CornerQuadPainter* overlay);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QString m_path;
    QImage m_image;
    QRectF m_imageRect;
    QPointF m_focus;
    QPointer<CornerQuadPainter> m_overlay;
};
