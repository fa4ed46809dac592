#pragma once
// The arithmetic behind the corner editor: the stored flat corner list and four points, image and
// canvas coordinates, the quadrilateral test, the corner under the pointer and keyboard nudges.
// Corners are fractions of the source image (0 … 1), in the order top-left, top-right,
// bottom-right, bottom-left. No state, no side effects.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace CornerGeometry {

// The corners a sheet without usable stored corners starts from: 5 % in from every edge.
QList<QPointF> defaultCorners();

// Eight numbers x0, y0 … x3, y3 give their four corners as they are (no clamping); anything else
// (nothing, or not exactly eight numbers) gives the default corners.
QList<QPointF> fromFlatList(const std::optional<QList<double>>& list);
QList<double> toFlatList(const QList<QPointF>& corners);

// Exactly four corners turning the same way at every corner, none of them on a line with its two
// neighbours (|cross| < 1e-9). A crossed quadrilateral fails: its turns change sign.
bool isConvexQuad(const QList<QPointF>& corners);

// Moves a corner by a step in source-image pixels, whatever the canvas zoom; held inside 0 … 1.
QPointF nudgeCorner(QPointF corner, QPointF stepPixels, QSizeF imageSize);

// Within this many canvas units a pointer still takes a corner.
inline constexpr double kHitRadius = 44.0;
// The nearest corner to `point` on the canvas (the lower index on a tie), or none when it lies
// farther than kHitRadius or there are no corners.
std::optional<int> hitTestCorner(const QList<QPointF>& corners, QPointF point, const QRectF& imageRect);

// The image fitted whole into the canvas, aspect kept, centred.
QRectF fittedImageRect(QSizeF imageSize, QSizeF canvasSize);

// A canvas point as a fraction of the image rectangle, pinned to its edges.
QPointF toNormalized(QPointF point, const QRectF& imageRect);

// A normalised corner placed on the canvas.
QPointF toCanvas(QPointF corner, const QRectF& imageRect);

} // namespace CornerGeometry
