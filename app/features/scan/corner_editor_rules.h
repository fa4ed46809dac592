#pragma once
// The corner editor's geometry: the box the preview is fitted into, a dragged corner's new place
// and where the loupe goes so that it never covers the point being placed.

#include "omr_domain/entities/omr_entities.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace corner_editor {

inline constexpr double kLoupeSize = 116;
inline constexpr double kLoupeGap = 36;
inline constexpr double kHandleSize = 48;

// The largest box of the aspect ratio (width / height) inside the available size.
QSizeF fitBox(double availableWidth, double availableHeight, double aspect);
// Corner i moved by (dx, dy) box units, each axis clamped to 0 .. 1; the other corners unchanged.
QList<PaperCorner> dragCorner(const QList<PaperCorner>& corners, int index, double dx, double dy, double boxWidth,
                              double boxHeight);
// The loupe's top-left for the dragged point (px, py) in box units: above the point, or below it when
// there is no room above; horizontally centred on it but kept inside the box.
QPointF loupeTopLeft(double px, double py, double boxWidth);

} // namespace corner_editor

// QML: `CornerEditorRules.fitBox(w, h, aspect)`, `.dragged(corners, i, dx, dy, w, h)`, `.loupe(px, py, w)`.
class CornerEditorRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QSizeF fitBox(double availableWidth, double availableHeight, double aspect) const;
    // corners: four points (x, y) normalised; gives four points.
    Q_INVOKABLE QVariantList dragged(const QVariantList& corners, int index, double dx, double dy, double boxWidth,
                                     double boxHeight) const;
    Q_INVOKABLE QPointF loupe(double px, double py, double boxWidth) const;
};
