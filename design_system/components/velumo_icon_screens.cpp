/*
 * Drawing functions for a further set of icons, looked up by name through screenIconPainter, which
 * returns null for a name it does not hold. Shapes are hollow strokes, with small solid discs
 * added by dot, on a grid centred on (12, 12). outline and dot overwrite each other's pen and
 * brush, so the order of calls inside an icon decides how each shape comes out.
 */
#include "velumo_icon_screens.h"

#include <QPainter>
#include <QPainterPath>
#include <map>

namespace velumo {

namespace {

void outline(QPainter& p, const QColor& c, double width = 1.8) {
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

void dot(QPainter& p, const QColor& c, QPointF at, double r) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(at, r, r);
}

// The closed folder is one loop that returns to its start at (3, 18.5). When open, the back stops
// at (21, 10.5), on the top edge of the front flap, and the flap starts and ends at (3, 18.5) too,
// so the two paths meet without a gap.
void folderBody(QPainter& p, const QColor& c, bool open) {
    outline(p, c);
    QPainterPath back;
    back.moveTo(3, 18.5);
    back.lineTo(3, 6.5);
    back.quadTo(3, 5, 4.5, 5);
    back.lineTo(9, 5);
    back.lineTo(11, 7.5);
    back.lineTo(19.5, 7.5);
    back.quadTo(21, 7.5, 21, 9);
    back.lineTo(21, open ? 10.5 : 18.5);
    if (!open) {
        back.quadTo(21, 20, 19.5, 20);
        back.lineTo(4.5, 20);
        back.quadTo(3, 20, 3, 18.5);
    }
    p.drawPath(back);
    if (open) {
        QPainterPath front;
        front.moveTo(3, 18.5);
        front.lineTo(5.8, 11.8);
        front.quadTo(6.3, 10.5, 7.6, 10.5);
        front.lineTo(21.2, 10.5);
        front.quadTo(22.4, 10.5, 22, 11.8);
        front.lineTo(19.6, 19);
        front.quadTo(19.2, 20, 18, 20);
        front.lineTo(4.5, 20);
        front.quadTo(3, 20, 3, 18.5);
        p.drawPath(front);
    }
}

const std::map<QString, IconPainter>& table() {
    static const std::map<QString, IconPainter> painters = {
        {"sheet",
         [](QPainter& p, const QColor& c) {
             outline(p, c);
             p.drawRoundedRect(QRectF(5, 3, 14, 18), 2.5, 2.5);
             for (double y : {8.0, 12.0, 16.0}) {
                 dot(p, c, {9, y}, 1.4);
                 // dot has just removed the pen, so without this the row's line would not be
                 // drawn.
                 outline(p, c, 1.6);
                 p.drawLine(QPointF(12, y), QPointF(16, y));
             }
         }},
        {"target",
         [](QPainter& p, const QColor& c) {
             outline(p, c);
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.drawEllipse(QPointF(12, 12), 5, 5);
             dot(p, c, {12, 12}, 1.8);
         }},
        {"warning",
         [](QPainter& p, const QColor& c) {
             outline(p, c);
             QPainterPath tri;
             tri.moveTo(12, 3.5);
             tri.lineTo(21, 19.5);
             tri.lineTo(3, 19.5);
             tri.closeSubpath();
             p.drawPath(tri);
             p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
             // Comes last because dot turns the pen off.
             dot(p, c, {12, 16.8}, 1.1);
         }},
        {"camera",
         [](QPainter& p, const QColor& c) {
             outline(p, c);
             QPainterPath body;
             body.addRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
             p.drawPath(body);
             p.drawLine(QPointF(8.5, 7), QPointF(10, 4.5));
             p.drawLine(QPointF(10, 4.5), QPointF(14, 4.5));
             p.drawLine(QPointF(14, 4.5), QPointF(15.5, 7));
             p.drawEllipse(QPointF(12, 13.5), 3.8, 3.8);
         }},
        {"folder", [](QPainter& p, const QColor& c) { folderBody(p, c, false); }},
        {"folderOpen", [](QPainter& p, const QColor& c) { folderBody(p, c, true); }},
        {"add",
         [](QPainter& p, const QColor& c) {
             outline(p, c, 2.2);
             p.drawLine(QPointF(12, 5), QPointF(12, 19));
             p.drawLine(QPointF(5, 12), QPointF(19, 12));
         }},
        {"chip",
         [](QPainter& p, const QColor& c) {
             outline(p, c);
             p.drawRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
             p.drawRect(QRectF(9.5, 9.5, 5, 5));
             // The leads sit at 9.5 and 14.5, in line with the edges of the inner square, and end
             // on the body's sides at 6 and 18.
             for (double at : {9.5, 14.5}) {
                 p.drawLine(QPointF(at, 2.5), QPointF(at, 6));
                 p.drawLine(QPointF(at, 18), QPointF(at, 21.5));
                 p.drawLine(QPointF(2.5, at), QPointF(6, at));
                 p.drawLine(QPointF(18, at), QPointF(21.5, at));
             }
         }},
        {"link",
         [](QPainter& p, const QColor& c) {
             outline(p, c);
             p.save();
             p.translate(12, 12);
             // After the translation the rotation turns about the icon's centre; -45 runs the link
             // from bottom left to top right. The two capsules span x -9.5 to 0.5 and -0.5 to 9.5,
             // overlapping by 1.
             p.rotate(-45);
             p.drawRoundedRect(QRectF(-9.5, -3.2, 10, 6.4), 3.2, 3.2);
             p.drawRoundedRect(QRectF(-0.5, -3.2, 10, 6.4), 3.2, 3.2);
             p.restore();
         }},
    };
    return painters;
}

} // namespace

const IconPainter* screenIconPainter(const QString& name) {
    // The returned pointer leads into the static map, so callers may keep it but do not own it.
    const auto found = table().find(name);
    return found == table().end() ? nullptr : &found->second;
}

} // namespace velumo
