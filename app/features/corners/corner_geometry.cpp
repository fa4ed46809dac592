/*
 * Converts corners between their stored flat form, image fractions and canvas positions, and
 * answers the editor's questions about shape and proximity. toCanvas() and toNormalized() are
 * inverses for points inside a non-empty rectangle, so drawing, hit testing and dragging agree
 * when they are given the same one.
 */
#include "corner_geometry.h"

#include <algorithm>
#include <cmath>

namespace CornerGeometry {

QList<QPointF> defaultCorners() {
    return {QPointF(0.05, 0.05), QPointF(0.95, 0.05), QPointF(0.95, 0.95), QPointF(0.05, 0.95)};
}

QList<QPointF> fromFlatList(const std::optional<QList<double>>& list) {
    if (!list || list->size() != 8) {
        return defaultCorners();
    }
    QList<QPointF> corners;
    for (int i = 0; i < 4; ++i) {
        // Corner 2, for example, takes elements 4 and 5.
        corners.append(QPointF(list->at(2 * i), list->at(2 * i + 1)));
    }
    return corners;
}

QList<double> toFlatList(const QList<QPointF>& corners) {
    QList<double> flat;
    flat.reserve(corners.size() * 2);
    for (const QPointF& c : corners) {
        flat.append(c.x());
        flat.append(c.y());
    }
    return flat;
}

bool isConvexQuad(const QList<QPointF>& corners) {
    if (corners.size() != 4) {
        return false;
    }
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF a = corners[i];
        const QPointF b = corners[(i + 1) % 4];
        const QPointF c = corners[(i + 2) % 4];
        // This is the cross product of a→b and a→c, whose sign gives the direction of the turn at
        // b. For the default corners the first one is 0.9 * 0.9 - 0 * 0.9 = 0.81. Either direction
        // is accepted as long as all four agree.
        const double z = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
        if (std::abs(z) < 1e-9) {
            return false;
        }
        const int turn = z > 0 ? 1 : -1;
        if (sign != 0 && turn != sign) {
            return false;
        }
        sign = turn;
    }
    return true;
}

QPointF nudgeCorner(QPointF corner, QPointF stepPixels, QSizeF imageSize) {
    if (imageSize.width() <= 0 || imageSize.height() <= 0) {
        return corner;  // no pixels to step by before the image size is known
    }
    // On an image 1000 pixels wide a step of 2 moves x from 0.5 to 0.502. Both axes are clamped
    // whatever the step, so a stored corner outside the image is pulled in by its first nudge.
    return QPointF(std::clamp(corner.x() + stepPixels.x() / imageSize.width(), 0.0, 1.0),
                   std::clamp(corner.y() + stepPixels.y() / imageSize.height(), 0.0, 1.0));
}

QPointF toCanvas(QPointF corner, const QRectF& rect) {
    return QPointF(rect.left() + corner.x() * (rect.right() - rect.left()),
                   rect.top() + corner.y() * (rect.bottom() - rect.top()));
}

std::optional<int> hitTestCorner(const QList<QPointF>& corners, QPointF point, const QRectF& imageRect) {
    std::optional<int> best;
    double bestDistance = 0;
    for (int i = 0; i < corners.size(); ++i) {
        // Distances are measured on the canvas, so the reach of a pointer is the same at every
        // zoom.
        const QPointF p = toCanvas(corners[i], imageRect);
        const double distance = std::hypot(p.x() - point.x(), p.y() - point.y());
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (!best || bestDistance > kHitRadius) {
        return std::nullopt;
    }
    return best;
}

QRectF fittedImageRect(QSizeF imageSize, QSizeF canvasSize) {
    if (imageSize.width() <= 0 || imageSize.height() <= 0) {
        return QRectF();  // an undecoded image has no place on the canvas
    }
    // The smaller ratio lets both sides fit. An image of 1000 x 2000 on a 600 x 800 canvas gets
    // min(0.6, 0.4) = 0.4, so it is drawn 400 x 800 with its left edge at 100.
    const double scale =
        std::min(canvasSize.width() / imageSize.width(), canvasSize.height() / imageSize.height());
    const double width = imageSize.width() * scale;
    const double height = imageSize.height() * scale;
    return QRectF((canvasSize.width() - width) / 2, (canvasSize.height() - height) / 2, width, height);
}

QPointF toNormalized(QPointF point, const QRectF& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return QPointF(0, 0);  // an empty rectangle would give NaN, which no clamp holds
    }
    return QPointF(std::clamp((point.x() - rect.left()) / (rect.right() - rect.left()), 0.0, 1.0),
                   std::clamp((point.y() - rect.top()) / (rect.bottom() - rect.top()), 0.0, 1.0));
}

} // namespace CornerGeometry
