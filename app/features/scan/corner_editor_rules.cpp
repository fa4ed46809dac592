/*
 * Works out the corner editor's sizes and positions as pure functions, with a thin QML object that
 * passes calls on to them. Corners are fractions of the box, while drags and the loupe are in box
 * units, so dragCorner divides by the box size.
 */
#include "corner_editor_rules.h"

#include <algorithm>

namespace corner_editor {

QSizeF fitBox(double availableWidth, double availableHeight, double aspect) {
    if (aspect <= 0 || availableWidth <= 0 || availableHeight <= 0) {
        return {0, 0};
    }
    // Full width is tried first. With 400 by 300 available and aspect 0.5 the height would be 800,
    // so it becomes 300 and the width 150.
    double width = availableWidth;
    double height = width / aspect;
    if (height > availableHeight) {
        height = availableHeight;
        width = height * aspect;
    }
    return {width, height};
}

QList<PaperCorner> dragCorner(const QList<PaperCorner>& corners, int index, double dx, double dy, double boxWidth,
                              double boxHeight) {
    if (index < 0 || index >= corners.size() || boxWidth <= 0 || boxHeight <= 0) {
        return corners;
    }
    QList<PaperCorner> out = corners;
    const PaperCorner old = corners[index];
    // A drag of 50 in a box 200 wide moves x by 0.25; from 0.9 it stops at 1.0.
    out[index] = PaperCorner{std::clamp(old.x + dx / boxWidth, 0.0, 1.0), std::clamp(old.y + dy / boxHeight, 0.0, 1.0)};
    return out;
}

QPointF loupeTopLeft(double px, double py, double boxWidth) {
    double top = py - kLoupeSize - kLoupeGap;
    // At py 100 the top would be -52, so the loupe goes below, at 136.
    if (top < 0) {
        top = py + kLoupeGap;
    }
    // A box narrower than the loupe gives 0, which pins it to the left edge and keeps the next
    // clamp's bounds in order.
    const double maxLeft = std::clamp(boxWidth - kLoupeSize, 0.0, std::max(0.0, boxWidth));
    const double left = std::clamp(px - kLoupeSize / 2, 0.0, maxLeft);
    return {left, top};
}

} // namespace corner_editor

QSizeF CornerEditorRules::fitBox(double availableWidth, double availableHeight, double aspect) const {
    return corner_editor::fitBox(availableWidth, availableHeight, aspect);
}

QVariantList CornerEditorRules::dragged(const QVariantList& corners, int index, double dx, double dy, double boxWidth,
                                        double boxHeight) const {
    QList<PaperCorner> list;
    for (const QVariant& v : corners) {
        const QPointF p = v.toPointF();
        list.append(PaperCorner{p.x(), p.y()});
    }
    QVariantList out;
    for (const PaperCorner& c : corner_editor::dragCorner(list, index, dx, dy, boxWidth, boxHeight)) {
        out << QPointF(c.x, c.y);
    }
    return out;
}

QPointF CornerEditorRules::loupe(double px, double py, double boxWidth) const {
    return corner_editor::loupeTopLeft(px, py, boxWidth);
}
