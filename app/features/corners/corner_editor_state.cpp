/*
 * Holds the corners being edited and turns keys, pointer gestures and screen actions into changes
 * to them, leaving the arithmetic to CornerGeometry. After construction the corners are replaced
 * only through setCorners(), which announces each change. A drag runs from panStart() through
 * panUpdate() to panEnd(), and m_dragged is -1 outside it. The list holds four points throughout,
 * because each source supplies four and edits replace a point in a copy.
 */
#include "corner_editor_state.h"

#include "upright_image_size.h"

#include "corner_geometry.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QVariantList>
#include <cmath>

namespace {
// Gives nothing for a missing value or a non-numeric element, which fromFlatList() then answers
// with the default corners. The length is not checked here, as fromFlatList() does that.
std::optional<QList<double>> flatListOf(const QVariant& value) {
    if (!value.isValid() || value.isNull() || !value.canConvert<QVariantList>()) {
        return std::nullopt;
    }
    QList<double> flat;
    for (const QVariant& v : value.toList()) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) {
            return std::nullopt;  // a malformed list is treated like a missing one
        }
        flat.append(d);
    }
    return flat;
}

QVariantList toVariantList(const QList<double>& numbers) {
    QVariantList list;
    for (double d : numbers) {
        list.append(d);
    }
    return list;
}
} // namespace

CornerEditorState::CornerEditorState(QObject* parent)
    : QObject(parent), m_initial(CornerGeometry::defaultCorners()), m_corners(m_initial) {}

// There is no comparison with the old value, so setting the same list again also discards the
// edits. The raw input is kept beside the parsed corners so that the property reads back what was
// set.
void CornerEditorState::setInitialCorners(const QVariant& flat) {
    m_initialInput = flat;
    m_initial = CornerGeometry::fromFlatList(flatListOf(flat));
    emit initialChanged();
    setCorners(m_initial);
}

QVariantList CornerEditorState::cornersVariant() const {
    QVariantList list;
    for (const QPointF& c : m_corners) {
        list.append(c);
    }
    return list;
}

bool CornerEditorState::convex() const {
    return CornerGeometry::isConvexQuad(m_corners);
}

void CornerEditorState::setSelectedCorner(int index) {
    // Ignoring anything outside 0 to 3 keeps m_selected a valid index for nudge(), which does not
    // check it.
    if (index < 0 || index > 3 || index == m_selected) {
        return;
    }
    m_selected = index;
    emit selectionChanged();
}

void CornerEditorState::setImageSize(QSizeF size) {
    if (size == m_imageSize) {
        return;
    }
    m_imageSize = size;
    emit imageSizeChanged();
    emit cornersChanged();  // the pixel labels depend on it
}

bool CornerEditorState::readImageSize(const QString& path) {
    // A failed read returns before setImageSize(), so a size set earlier stays in place.
    const std::optional<QSize> size = uprightImageSize(path);
    if (!size) {
        return false;
    }
    setImageSize(QSizeF(*size));
    return true;
}

void CornerEditorState::setCorners(const QList<QPointF>& corners) {
    m_corners = corners;
    emit cornersChanged();
}

void CornerEditorState::undo() {
    setCorners(m_initial);
}

void CornerEditorState::fullPage() {
    setCorners({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)});
}

void CornerEditorState::nudge(QPointF step) {
    QList<QPointF> next = m_corners;
    next[m_selected] = CornerGeometry::nudgeCorner(next[m_selected], step, m_imageSize);
    setCorners(next);
}

bool CornerEditorState::handleKey(int key, int modifiers) {
    if (!hasImageSize()) {
        return false;
    }
    const double step = (modifiers & Qt::ShiftModifier) ? 10 : 2;
    switch (key) {
    case Qt::Key_Left: nudge(QPointF(-step, 0)); return true;
    case Qt::Key_Right: nudge(QPointF(step, 0)); return true;
    case Qt::Key_Up: nudge(QPointF(0, -step)); return true;
    case Qt::Key_Down: nudge(QPointF(0, step)); return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab arrives as Backtab; it also moves forward
        // The selection wraps round, so corner 3 is followed by corner 0.
        m_selected = (m_selected + 1) % 4;
        emit selectionChanged();
        return true;
    case Qt::Key_Return:
    // The key counts as handled even when apply() refuses the shape.
    case Qt::Key_Enter: apply(); return true;
    default: return false;
    }
}

void CornerEditorState::tapDown(QPointF point, QRectF imageRect) {
    if (const auto hit = CornerGeometry::hitTestCorner(m_corners, point, imageRect)) {
        setSelectedCorner(*hit);
    }
}

void CornerEditorState::panStart(QPointF point, QRectF imageRect) {
    const auto hit = CornerGeometry::hitTestCorner(m_corners, point, imageRect);
    if (!hit) {
        return;
    }
    // Both indices are written before the signal because they share it. setSelectedCorner() would
    // not do here: it stays silent when the corner is already selected, and the start of the drag
    // would go unannounced.
    m_selected = *hit;
    m_dragged = *hit;
    emit selectionChanged();
}

void CornerEditorState::panUpdate(QPointF point, QRectF imageRect) {
    if (m_dragged < 0) {
        return;
    }
    QList<QPointF> next = m_corners;
    // The corner is placed at the pointer itself, without keeping the offset of the press, so a
    // corner grabbed 30 units away jumps to the pointer on the first update.
    next[m_dragged] = CornerGeometry::toNormalized(point, imageRect);
    setCorners(next);
}

void CornerEditorState::panEnd() {
    if (m_dragged < 0) {
        return;
    }
    m_dragged = -1;
    emit selectionChanged();
}

// The corners to return to are left as they were, so undo() after applying still goes back to
// those the editor was opened with.
void CornerEditorState::apply() {
    if (!convex()) {
        emit refused();
        return;
    }
    emit applied(toVariantList(CornerGeometry::toFlatList(m_corners)));
}

QString CornerEditorState::cornerName(int index) {
    // The names must follow the corner order used by CornerGeometry.
    static const char* const names[] = {"Sol Üst", "Sağ Üst", "Sağ Alt", "Sol Alt"};
    return index >= 0 && index < 4 ? QString::fromUtf8(names[index]) : QString();
}

QString CornerEditorState::chipLabel(int index, bool compact) const {
    if (index < 0 || index >= m_corners.size()) {
        return QString();
    }
    // std::round rounds halves away from zero.
    const auto x = static_cast<long long>(std::round(m_corners[index].x() * m_imageSize.width()));
    const auto y = static_cast<long long>(std::round(m_corners[index].y() * m_imageSize.height()));
    return cornerName(index) + (compact ? QStringLiteral(" ") : QStringLiteral("  ")) +
           QStringLiteral("%1, %2").arg(x).arg(y);
}

QRectF CornerEditorState::fittedRect(QSizeF canvasSize) const {
    return CornerGeometry::fittedImageRect(m_imageSize, canvasSize);
}

QVariantList CornerEditorState::canvasPoints(QRectF imageRect) const {
    QVariantList points;
    for (const QPointF& c : m_corners) {
        points.append(CornerGeometry::toCanvas(c, imageRect));
    }
    return points;
}

// The loupe goes right of and above the point, and each axis flips on its own when it would leave
// the canvas. With p at (300, 100) and a width of 400, left would be 340 and end at 490, so it
// becomes 110; top would be -90, so it becomes 140.
QPointF CornerEditorState::loupeOrigin(QPointF p, double width) {
    constexpr double size = 150;
    constexpr double gap = 40;
    double left = p.x() + gap;
    if (left + size > width) {
        left = p.x() - size - gap;
    }
    double top = p.y() - size - gap;
    if (top < 0) {
        top = p.y() + gap;
    }
    return QPointF(left, top);
}
