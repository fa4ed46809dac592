#pragma once
// The corner editor's own state: the corners it was opened with, the ones being edited, the
// selected and dragged corner, the image size once decoded, and every way they change (keys,
// gestures, the app bar's actions, Apply). The screen only draws it.

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class CornerEditorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The flat list (or null) the editor was opened with; setting it starts the editing again.
    Q_PROPERTY(QVariant initialCorners READ initialCorners WRITE setInitialCorners NOTIFY initialChanged)
    Q_PROPERTY(QVariantList corners READ cornersVariant NOTIFY cornersChanged)
    Q_PROPERTY(bool convex READ convex NOTIFY cornersChanged)
    Q_PROPERTY(int selectedCorner READ selectedCorner WRITE setSelectedCorner NOTIFY selectionChanged)
    Q_PROPERTY(int draggedCorner READ draggedCorner NOTIFY selectionChanged)
    Q_PROPERTY(QSizeF imageSize READ imageSize WRITE setImageSize NOTIFY imageSizeChanged)
    Q_PROPERTY(bool hasImageSize READ hasImageSize NOTIFY imageSizeChanged)

public:
    explicit CornerEditorState(QObject* parent = nullptr);

    QVariant initialCorners() const { return m_initialInput; }
    void setInitialCorners(const QVariant& flat);
    QList<QPointF> corners() const { return m_corners; }
    QVariantList cornersVariant() const;
    bool convex() const;
    int selectedCorner() const { return m_selected; }
    void setSelectedCorner(int index);
    // -1 while no drag runs.
    int draggedCorner() const { return m_dragged; }
    QSizeF imageSize() const { return m_imageSize; }
    void setImageSize(QSizeF size);
    bool hasImageSize() const { return m_imageSize.width() > 0 && m_imageSize.height() > 0; }

    // Learns the pixel size of the image at `path` (upright, as the engine reads it) from its header;
    // false, with the size left unknown, when the file cannot be read as an image.
    Q_INVOKABLE bool readImageSize(const QString& path);

    // "Geri Al": back to the corners the editor was opened with.
    Q_INVOKABLE void undo();
    // "Tam Sayfa": the whole image.
    Q_INVOKABLE void fullPage();

    // Arrows nudge the selected corner by 2 image pixels (10 with Shift), Tab selects the next corner,
    // Enter applies. True when the key was one of these; keys do nothing before the size is known.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

    // Gestures on the canvas, in canvas units, with the rectangle the image is drawn in.
    Q_INVOKABLE void tapDown(QPointF point, QRectF imageRect);
    Q_INVOKABLE void panStart(QPointF point, QRectF imageRect);
    Q_INVOKABLE void panUpdate(QPointF point, QRectF imageRect);
    Q_INVOKABLE void panEnd();

    // Emits applied(flat corners) for a convex quadrilateral, otherwise refused().
    Q_INVOKABLE void apply();

    // Label of a corner chip: name, two spaces (one when compact), then its pixel x, y.
    Q_INVOKABLE QString chipLabel(int index, bool compact) const;
    Q_INVOKABLE static QString cornerName(int index);
    // The image fitted whole into a canvas of this size (empty before the size is known).
    Q_INVOKABLE QRectF fittedRect(QSizeF canvasSize) const;
    // Canvas point of each corner.
    Q_INVOKABLE QVariantList canvasPoints(QRectF imageRect) const;
    // Where the 150-unit loupe goes for a dragged corner at canvas point p on a canvas `width` wide.
    Q_INVOKABLE static QPointF loupeOrigin(QPointF p, double width);

signals:
    void initialChanged();
    void cornersChanged();
    void selectionChanged();
    void imageSizeChanged();
    void applied(const QVariantList& corners);
    void refused();

private:
    void setCorners(const QList<QPointF>& corners);
    void nudge(QPointF step);

    QVariant m_initialInput;
    QList<QPointF> m_initial;
    QList<QPointF> m_corners;
    int m_selected = 0;
    int m_dragged = -1;
    QSizeF m_imageSize;
};
