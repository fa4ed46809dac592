/*
 * Holds a table from icon name to a function that draws that icon with QPainter calls. Each
 * function first calls stroke to set the pen and clear the brush, then draws lines and paths in a
 * 24 by 24 coordinate space with y pointing down. The caller scales the painter beforehand, so
 * neither coordinates nor pen widths here are in pixels. The table is built on the first call and
 * shared by later ones.
 */
#include "velumo_action_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Round caps reach half the pen width past each end point, 0.9 units at the default 1.8, so shapes
// must keep that margin from the grid's edge. NoBrush keeps closed paths hollow.
void stroke(QPainter& p, const QColor& c, double width = 1.8) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

void polyline(QPainter& p, std::initializer_list<QPointF> points) {
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

} // namespace

const std::map<QString, VelumoIconPainter>& velumoActionIconPainters() {
    // Callers may hold pointers to the mapped functions; these stay valid because the map is
    // static and is not changed after construction.
    static const std::map<QString, VelumoIconPainter> table = {
        {"download",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
             polyline(p, {QPointF(7, 10.5), QPointF(12, 15.5), QPointF(17, 10.5)});
             polyline(p, {QPointF(4, 16), QPointF(4, 20), QPointF(20, 20), QPointF(20, 16)});
         }},
        {"send",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             QPainterPath path;
             path.moveTo(3.5, 11);
             path.lineTo(20.5, 3.5);
             path.lineTo(13, 20.5);
             path.lineTo(11, 13);
             path.closeSubpath();
             p.drawPath(path);
             p.drawLine(QPointF(11, 13), QPointF(20.5, 3.5));
         }},
        {"save",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             QPainterPath body;
             body.moveTo(4, 4);
             body.lineTo(16.5, 4);
             body.lineTo(20, 7.5);
             body.lineTo(20, 20);
             body.lineTo(4, 20);
             body.closeSubpath();
             p.drawPath(body);
             p.drawRect(QRectF(8, 4, 7, 4.5));
             p.drawRect(QRectF(7.5, 13, 9, 7));
         }},
        {"copy",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             p.drawRoundedRect(QRectF(8.5, 8.5, 11.5, 11.5), 2, 2);
             // The rear sheet is an open line that starts and ends on the front sheet's edges (y =
             // 8.5 and x = 8.5), so no hidden edge shows through the hollow front.
             polyline(p, {QPointF(15.5, 8.5), QPointF(15.5, 4), QPointF(4, 4), QPointF(4, 15.5), QPointF(8.5, 15.5)});
         }},
        {"image",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2, 2);
             polyline(p, {QPointF(3.5, 16.5), QPointF(9, 11), QPointF(13.5, 15.5), QPointF(16, 13), QPointF(20.5, 17.5)});
             p.drawEllipse(QPointF(15.5, 9), 1.6, 1.6);
         }},
        {"dataObject",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             QPainterPath left;
             left.moveTo(9, 4);
             left.cubicTo(5, 4, 7.5, 11, 4, 12);
             left.cubicTo(7.5, 13, 5, 20, 9, 20);
             p.drawPath(left);
             // Mirror of the left brace about x = 12: each x becomes 24 - x, so 9 turns into 15
             // and 7.5 into 16.5.
             QPainterPath right;
             right.moveTo(15, 4);
             right.cubicTo(19, 4, 16.5, 11, 20, 12);
             right.cubicTo(16.5, 13, 19, 20, 15, 20);
             p.drawPath(right);
         }},
        {"edit",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             QPainterPath pen;
             pen.moveTo(4, 20);
             pen.lineTo(5, 15.5);
             pen.lineTo(15.5, 5);
             pen.lineTo(19, 8.5);
             pen.lineTo(8.5, 19);
             pen.closeSubpath();
             p.drawPath(pen);
             // Both ends lie on the pencil's long edges, where x + y is 20.5 and 27.5.
             p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
         }},
        {"undo",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             polyline(p, {QPointF(8, 5), QPointF(4, 9), QPointF(8, 13)});
             QPainterPath arc;
             arc.moveTo(4.5, 9);
             arc.lineTo(14, 9);
             // With both control points at x = 22 the curve itself reaches only x = 20, halfway
             // down.
             arc.cubicTo(22, 9, 22, 20, 14, 20);
             arc.lineTo(8, 20);
             p.drawPath(arc);
         }},
        {"fullPage",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             polyline(p, {QPointF(4, 9), QPointF(4, 4), QPointF(9, 4)});
             polyline(p, {QPointF(15, 4), QPointF(20, 4), QPointF(20, 9)});
             polyline(p, {QPointF(20, 15), QPointF(20, 20), QPointF(15, 20)});
             polyline(p, {QPointF(9, 20), QPointF(4, 20), QPointF(4, 15)});
         }},
        {"autoDetect",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             p.drawLine(QPointF(4, 20), QPointF(14.5, 9.5));
             p.drawLine(QPointF(13, 8), QPointF(16, 11));
             // Each sparkle is a plus with arms of 1.6 around its centre; the one at (17, 4) spans
             // x 15.4 to 18.6.
             for (const QPointF& s : {QPointF(17, 4), QPointF(20, 12), QPointF(9, 5)}) {
                 p.drawLine(s - QPointF(1.6, 0), s + QPointF(1.6, 0));
                 p.drawLine(s - QPointF(0, 1.6), s + QPointF(0, 1.6));
             }
         }},
        {"refresh",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             // drawArc takes sixteenths of a degree, counter-clockwise from three o'clock: the arc
             // runs from 40 to 320 degrees and leaves an 80-degree gap on the right for the
             // arrowhead.
             p.drawArc(QRectF(4.5, 4.5, 15, 15), 40 * 16, 280 * 16);
             polyline(p, {QPointF(19.5, 3.5), QPointF(19.5, 8.5), QPointF(14.5, 8.5)});
         }},
        {"check",
         [](QPainter& p, const QColor& c) {
             stroke(p, c, 2.2);
             polyline(p, {QPointF(4.5, 12.5), QPointF(9.5, 17.5), QPointF(19.5, 6.5)});
         }},
        {"scanner",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             p.drawRoundedRect(QRectF(6, 3.5, 12, 17), 2, 2);
             p.drawLine(QPointF(3, 12), QPointF(21, 12));
             p.drawLine(QPointF(9, 7.5), QPointF(15, 7.5));
             p.drawLine(QPointF(9, 16.5), QPointF(13, 16.5));
         }},
        {"brokenImage",
         [](QPainter& p, const QColor& c) {
             stroke(p, c);
             polyline(p, {QPointF(3.5, 13), QPointF(3.5, 4.5), QPointF(20.5, 4.5), QPointF(20.5, 11)});
             polyline(p, {QPointF(20.5, 15), QPointF(20.5, 19.5), QPointF(3.5, 19.5), QPointF(3.5, 17)});
             // The zigzag joins the two ends of the upper frame part; the lower part starts 4
             // units beneath it at either side, which leaves the break.
             polyline(p, {QPointF(3.5, 13), QPointF(8, 16), QPointF(12, 11), QPointF(16, 15), QPointF(20.5, 11)});
         }},
    };
    return table;
}
