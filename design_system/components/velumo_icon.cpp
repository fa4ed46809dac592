/*
 * Draws a named icon into a square, either as a Quick item or through the static paintIcon on a
 * painter the caller supplies. A name goes through findPainter, which searches four icon sets in
 * turn and returns a pointer to a drawing function or null. paint centres a square in the item,
 * and paintIcon scales the 24-unit grid to it and runs the function. The drawing functions leave
 * their pen and brush behind, so paintIcon brackets them with save and restore.
 */
#include "velumo_icon.h"

#include "velumo_icon_screens.h"
#include "velumo_action_icons.h"
#include "velumo_scan_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>
#include <map>

namespace {

using Painter = std::function<void(QPainter&, const QColor&)>;

QPen line(const QColor& c, double width = 1.8) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void outline(QPainter& p, const QColor& c, double width = 1.8) {
    p.setPen(line(c, width));
    p.setBrush(Qt::NoBrush);
}

void fill(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
}

// Walks 2n steps around the centre (12, 12), alternating outer and inner radius, and joins each
// step's two points with a straight edge. For 8 teeth a step is 22.5 degrees and its edge spans
// 5.625 to each side: step 0 covers -5.625 to 5.625 on the outer radius, step 1 covers 16.875 to
// 28.125 on the inner, and the line between them is the tooth's flank. A fractional count is
// truncated.
QPainterPath gearPath(double teeth, double outer, double inner) {
    QPainterPath path;
    const int n = static_cast<int>(teeth);
    for (int i = 0; i < n * 2; ++i) {
        // Each tooth: two points on the outer radius, then two on the inner one.
        const double a0 = (i * M_PI) / n - M_PI / (n * 4.0);
        const double a1 = (i * M_PI) / n + M_PI / (n * 4.0);
        const double r = (i % 2 == 0) ? outer : inner;
        const QPointF p0(12 + r * std::cos(a0), 12 + r * std::sin(a0));
        const QPointF p1(12 + r * std::cos(a1), 12 + r * std::sin(a1));
        if (i == 0) {
            path.moveTo(p0);
        } else {
            path.lineTo(p0);
        }
        path.lineTo(p1);
    }
    path.closeSubpath();
    return path;
}

void clipboardBody(QPainter& p, const QColor& c, bool filled) {
    if (filled) {
        fill(p, c);
        p.drawRoundedRect(QRectF(5, 4, 14, 17), 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(line(Qt::white, 1.8));
        // Clear erases to transparent instead of painting, so the text lines become slits in the
        // filled body and the pen's white is not seen. The target needs an alpha channel for that.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawLine(QPointF(8.5, 11), QPointF(15.5, 11));
        p.drawLine(QPointF(8.5, 15), QPointF(13.5, 15));
        // Back to normal drawing before the clip, which would otherwise erase its own area.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        fill(p, c);
        p.drawRoundedRect(QRectF(8.5, 2, 7, 4), 1.2, 1.2);
        return;
    }
    outline(p, c);
    p.drawRoundedRect(QRectF(5, 4, 14, 17), 2.5, 2.5);
    p.drawLine(QPointF(8.5, 11), QPointF(15.5, 11));
    p.drawLine(QPointF(8.5, 15), QPointF(13.5, 15));
    // The clip is filled even here, covering the stretch of the sheet's top edge at y = 4 that
    // runs behind it.
    fill(p, c);
    p.drawRoundedRect(QRectF(8.5, 2, 7, 4), 1.2, 1.2);
}

void gear(QPainter& p, const QColor& c, bool filled) {
    QPainterPath body = gearPath(8, 10, 7.6);
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 12), 3.1, 3.1);
    if (filled) {
        fill(p, c);
        p.drawPath(body.subtracted(hole));
        return;
    }
    outline(p, c, 1.6);
    // The stroke adds 0.8 outside the path, so an outer radius of 9.6 reaches 10.4, close to the
    // filled gear's 10.
    p.drawPath(gearPath(8, 9.6, 7.4));
    p.drawEllipse(QPointF(12, 12), 3.1, 3.1);
}

const std::map<QString, Painter>& painters() {
    static const std::map<QString, Painter> table = {
        {"grid",
         [](QPainter& p, const QColor& c) {
             outline(p, c);
             for (double x : {4.0, 13.5}) {
                 for (double y : {4.0, 13.5}) {
                     p.drawRoundedRect(QRectF(x, y, 6.5, 6.5), 1.6, 1.6);
                 }
             }
         }},
        {"dashboard",
         [](QPainter& p, const QColor& c) {
             fill(p, c);
             p.drawRoundedRect(QRectF(3.5, 3.5, 7.5, 10), 1.6, 1.6);
             p.drawRoundedRect(QRectF(13, 3.5, 7.5, 6), 1.6, 1.6);
             p.drawRoundedRect(QRectF(3.5, 15.5, 7.5, 5), 1.6, 1.6);
             p.drawRoundedRect(QRectF(13, 11.5, 7.5, 9), 1.6, 1.6);
         }},
        {"clipboard", [](QPainter& p, const QColor& c) { clipboardBody(p, c, false); }},
        {"clipboardFilled", [](QPainter& p, const QColor& c) { clipboardBody(p, c, true); }},
        {"barChart",
         [](QPainter& p, const QColor& c) {
             outline(p, c, 2.4);
             p.drawLine(QPointF(6, 20), QPointF(6, 12));
             p.drawLine(QPointF(12, 20), QPointF(12, 5));
             p.drawLine(QPointF(18, 20), QPointF(18, 9));
         }},
        {"gear", [](QPainter& p, const QColor& c) { gear(p, c, false); }},
        {"gearFilled", [](QPainter& p, const QColor& c) { gear(p, c, true); }},
        {"bolt",
         [](QPainter& p, const QColor& c) {
             fill(p, c);
             QPainterPath path;
             path.moveTo(13.5, 2);
             path.lineTo(4.5, 13.5);
             path.lineTo(11, 13.5);
             path.lineTo(10, 22);
             path.lineTo(19.5, 10);
             path.lineTo(13, 10);
             path.closeSubpath();
             p.drawPath(path);
         }},
        {"focusFrame",
         [](QPainter& p, const QColor& c) {
             outline(p, c, 2.0);
             // The corner arms are 5.5 long, from 3.5 to 9 and from 15 to 20.5, so each side stays
             // open for 6 units.
             const double a = 3.5, b = 20.5, k = 5.5;
             p.drawPolyline(QPolygonF({QPointF(a, a + k), QPointF(a, a), QPointF(a + k, a)}));
             p.drawPolyline(QPolygonF({QPointF(b - k, a), QPointF(b, a), QPointF(b, a + k)}));
             p.drawPolyline(QPolygonF({QPointF(b, b - k), QPointF(b, b), QPointF(b - k, b)}));
             p.drawPolyline(QPolygonF({QPointF(a + k, b), QPointF(a, b), QPointF(a, b - k)}));
             fill(p, c);
             p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
         }},
        {"sun",
         [](QPainter& p, const QColor& c) {
             outline(p, c);
             p.drawEllipse(QPointF(12, 12), 4.2, 4.2);
             for (int i = 0; i < 8; ++i) {
                 // Eight rays 45 degrees apart, each 2.4 long and starting 3 units outside the
                 // disc of radius 4.2.
                 const double a = i * M_PI / 4;
                 p.drawLine(QPointF(12 + 7.2 * std::cos(a), 12 + 7.2 * std::sin(a)),
                            QPointF(12 + 9.6 * std::cos(a), 12 + 9.6 * std::sin(a)));
             }
         }},
        {"moon",
         [](QPainter& p, const QColor& c) {
             outline(p, c);
             QPainterPath disc;
             disc.addEllipse(QPointF(12, 12), 8.5, 8.5);
             QPainterPath bite;
             bite.addEllipse(QPointF(17, 7.5), 7, 7);
             // Cutting the second circle, shifted up and right, out of the first leaves a crescent
             // as one closed outline.
             p.drawPath(disc.subtracted(bite));
         }},
        {"minimize",
         [](QPainter& p, const QColor& c) {
             outline(p, c, 1.6);
             p.drawLine(QPointF(5, 12), QPointF(19, 12));
         }},
        {"maximize",
         [](QPainter& p, const QColor& c) {
             outline(p, c, 1.6);
             p.drawRoundedRect(QRectF(5, 5, 14, 14), 1.5, 1.5);
         }},
        {"restore",
         [](QPainter& p, const QColor& c) {
             outline(p, c, 1.6);
             p.drawRoundedRect(QRectF(4, 8, 12, 12), 1.5, 1.5);
             // The rear window shows as an open line that stops 2.5 short of the front one at both
             // ends.
             p.drawPolyline(QPolygonF(
                 {QPointF(8, 5.5), QPointF(8, 4), QPointF(20, 4), QPointF(20, 16), QPointF(18.5, 16)}));
         }},
        {"close",
         [](QPainter& p, const QColor& c) {
             outline(p, c, 1.6);
             p.drawLine(QPointF(6, 6), QPointF(18, 18));
             p.drawLine(QPointF(18, 6), QPointF(6, 18));
         }},
        {"info",
         [](QPainter& p, const QColor& c) {
             outline(p, c);
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
             fill(p, c);
             p.drawEllipse(QPointF(12, 7.5), 1.2, 1.2);
         }},
    };
    return table;
}

// The shell's own icons first, then the screens' set.
const Painter* findPainter(const QString& name) {
    // A name found in several sets resolves to the first one in this order, so a new icon here can
    // hide one of the same name further down.
    const auto it = painters().find(name);
    if (it != painters().end()) {
        return &it->second;
    }
    const auto action = velumoActionIconPainters().find(name);
    if (action != velumoActionIconPainters().end()) {
        return &action->second;
    }
    const Painter* screen = velumo::screenIconPainter(name);
    return screen != nullptr ? screen : velumo::scanIconPainter(name);
}

} // namespace

VelumoIcon::VelumoIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

void VelumoIcon::setName(const QString& name) {
    if (name == m_name) {
        return;
    }
    m_name = name;
    emit nameChanged();
    update();
}

void VelumoIcon::setColor(const QColor& color) {
    if (color == m_color) {
        return;
    }
    m_color = color;
    emit colorChanged();
    update();
}

void VelumoIcon::setSize(double size) {
    if (qFuzzyCompare(size, m_size)) {
        return;
    }
    m_size = size;
    // The size only sets the implicit size; paint works from the actual width and height, so an
    // explicit width or height in QML overrides it.
    setImplicitSize(size, size);
    emit sizeChanged();
    update();
}

bool VelumoIcon::knows(const QString& name) {
    return findPainter(name) != nullptr;
}

void VelumoIcon::paintIcon(QPainter& painter, const QString& name, const QColor& color, double size) {
    const Painter* draw = findPainter(name);
    if (draw == nullptr || size <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // At size 20 the factor is 0.833, which puts the grid centre 12 at 10 and thins a 1.8 pen to
    // 1.5.
    painter.scale(size / 24.0, size / 24.0);
    (*draw)(painter, color);
    painter.restore();
}

void VelumoIcon::paint(QPainter* painter) {
    const double side = std::min(width(), height());
    painter->save();
    // In a 30 by 20 item the side is 20 and the origin moves 5 to the right, so the icon keeps its
    // proportions and sits centred.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    paintIcon(*painter, m_name, m_color, side);
    painter->restore();
}
