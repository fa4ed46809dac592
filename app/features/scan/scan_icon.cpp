/*
 * Draws named line icons from a table of small drawing functions that work in a space of 24 by 24
 * units. The setters store a value, signal the change and ask for a repaint; paint() then looks
 * the name up, scales the painter to the wanted size, sets one pen and runs the drawing function.
 * Colour and line width therefore come from paint(), and the functions supply shapes alone. A new
 * icon needs no more than a new table entry.
 */
#include "scan_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>

namespace {

using Glyph = std::function<void(QPainter&)>;

void frame(QPainter& p, const QRectF& r, double radius = 2.5) {
    p.drawRoundedRect(r, radius, radius);
}

const std::map<QString, Glyph>& glyphs() {
    static const std::map<QString, Glyph> all = {
        {QStringLiteral("camera"), [](QPainter& p) {
             frame(p, QRectF(3, 7, 18, 13));
             p.drawLine(QPointF(8, 7), QPointF(9.5, 4.5));
             p.drawLine(QPointF(9.5, 4.5), QPointF(14.5, 4.5));
             p.drawLine(QPointF(14.5, 4.5), QPointF(16, 7));
             p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
         }},
        {QStringLiteral("cameraOff"), [](QPainter& p) {
             frame(p, QRectF(2.5, 7, 13, 10));
             // The open ends lie on x = 15.5, the right edge of the body (2.5 + 13), so the body
             // closes the shape.
             p.drawPolyline(QPolygonF({QPointF(15.5, 10.5), QPointF(21, 7.5), QPointF(21, 16.5), QPointF(15.5, 13.5)}));
             p.drawLine(QPointF(3, 3), QPointF(21, 21));
         }},
        {QStringLiteral("photos"), [](QPainter& p) {
             frame(p, QRectF(6, 3, 15, 15));
             p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(3, 21), QPointF(17, 21)}));
             p.drawPolyline(QPolygonF({QPointF(8, 15.5), QPointF(12, 11), QPointF(15, 14), QPointF(16.5, 12.5), QPointF(19.5, 15.5)}));
             p.drawEllipse(QPointF(16.5, 7.5), 1.3, 1.3);
         }},
        {QStringLiteral("folder"), [](QPainter& p) {
             QPainterPath path;
             path.moveTo(3, 6.5);
             path.lineTo(3, 19);
             path.lineTo(21, 19);
             path.lineTo(21, 8.5);
             path.lineTo(12, 8.5);
             path.lineTo(10, 5);
             path.lineTo(4, 5);
             path.closeSubpath();
             p.drawPath(path);
         }},
        {QStringLiteral("crop"), [](QPainter& p) {
             // The two right angles cross at (6, 6) and (18, 18), which leaves a square between
             // them.
             p.drawPolyline(QPolygonF({QPointF(6, 2.5), QPointF(6, 18), QPointF(21.5, 18)}));
             p.drawPolyline(QPolygonF({QPointF(2.5, 6), QPointF(18, 6), QPointF(18, 21.5)}));
         }},
        {QStringLiteral("scan"), [](QPainter& p) {
             for (const auto& c : {QPointF(3, 3), QPointF(21, 3), QPointF(21, 21), QPointF(3, 21)}) {
                 // The signs turn both arms inwards: at (21, 3) sx is -1 and sy is 1, so the line
                 // runs from (21, 7) to the corner and on to (17, 3).
                 const double sx = c.x() < 12 ? 1 : -1;
                 const double sy = c.y() < 12 ? 1 : -1;
                 p.drawPolyline(QPolygonF({QPointF(c.x(), c.y() + 4 * sy), c, QPointF(c.x() + 4 * sx, c.y())}));
             }
             p.drawLine(QPointF(7, 12), QPointF(17, 12));
         }},
        {QStringLiteral("autoFix"), [](QPainter& p) {
             p.drawLine(QPointF(4, 20), QPointF(16, 8));
             p.drawLine(QPointF(14.5, 6.5), QPointF(17.5, 9.5));
             p.drawLine(QPointF(19, 3), QPointF(19, 6));
             p.drawLine(QPointF(17.5, 4.5), QPointF(20.5, 4.5));
             p.drawLine(QPointF(8, 3), QPointF(8, 6));
             p.drawLine(QPointF(6.5, 4.5), QPointF(9.5, 4.5));
         }},
        {QStringLiteral("fullFrame"), [](QPainter& p) {
             p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 3), QPointF(8, 3)}));
             p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(21, 3), QPointF(21, 8)}));
             p.drawPolyline(QPolygonF({QPointF(21, 16), QPointF(21, 21), QPointF(16, 21)}));
             p.drawPolyline(QPolygonF({QPointF(8, 21), QPointF(3, 21), QPointF(3, 16)}));
         }},
        {QStringLiteral("openInNew"), [](QPainter& p) {
             p.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(20, 20), QPointF(20, 13)}));
             p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
             p.drawLine(QPointF(20, 4), QPointF(11, 13));
         }},
        {QStringLiteral("download"), [](QPainter& p) {
             p.drawLine(QPointF(12, 3), QPointF(12, 15));
             p.drawPolyline(QPolygonF({QPointF(7, 10.5), QPointF(12, 15.5), QPointF(17, 10.5)}));
             p.drawPolyline(QPolygonF({QPointF(4, 17), QPointF(4, 20.5), QPointF(20, 20.5), QPointF(20, 17)}));
         }},
        {QStringLiteral("send"), [](QPainter& p) {
             p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(21, 12), QPointF(3, 20), QPointF(6, 12)}));
             p.drawLine(QPointF(6, 12), QPointF(13, 12));
         }},
        {QStringLiteral("cloudUpload"), [](QPainter& p) {
             QPainterPath cloud;
             cloud.moveTo(7, 19);
             cloud.cubicTo(2, 19, 2, 12, 7, 12);
             cloud.cubicTo(7, 5, 17, 5, 17, 11);
             cloud.cubicTo(22, 11, 22, 19, 17, 19);
             p.drawPath(cloud);
             p.drawLine(QPointF(12, 11), QPointF(12, 17));
             p.drawPolyline(QPolygonF({QPointF(9.5, 13.5), QPointF(12, 11), QPointF(14.5, 13.5)}));
         }},
        {QStringLiteral("sparkle"), [](QPainter& p) {
             QPainterPath star;
             star.moveTo(12, 3);
             // The control points sit close around the centre (12, 12), which pulls the sides
             // inwards and leaves four thin tips.
             star.quadTo(13, 11, 21, 12);
             star.quadTo(13, 13, 12, 21);
             star.quadTo(11, 13, 3, 12);
             star.quadTo(11, 11, 12, 3);
             p.drawPath(star);
         }},
        {QStringLiteral("search"), [](QPainter& p) {
             p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
             p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
         }},
        {QStringLiteral("warning"), [](QPainter& p) {
             p.drawPolygon(QPolygonF({QPointF(12, 3.5), QPointF(21.5, 20), QPointF(2.5, 20)}));
             p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
             // A point has no length; the round cap of the pen set in paint() turns it into a dot
             // 1.8 units across.
             p.drawPoint(QPointF(12, 17));
         }},
        {QStringLiteral("document"), [](QPainter& p) {
             p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(14, 3), QPointF(19, 8), QPointF(19, 21), QPointF(6, 21)}));
             p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)}));
             p.drawLine(QPointF(9, 13), QPointF(16, 13));
             p.drawLine(QPointF(9, 16.5), QPointF(16, 16.5));
         }},
        {QStringLiteral("image"), [](QPainter& p) {
             frame(p, QRectF(3, 4, 18, 16));
             p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(10, 11.5), QPointF(13.5, 15), QPointF(15.5, 13), QPointF(19, 17)}));
             p.drawEllipse(QPointF(15.5, 8.5), 1.5, 1.5);
         }},
    };
    return all;
}

} // namespace

ScanIcon::ScanIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // Gives the item a size of its own before any setter runs, 18 by 18 from the member's default.
    setImplicitSize(m_size, m_size);
}

void ScanIcon::setName(const QString& name) {
    // The comparison keeps an unchanged value from causing a signal and a repaint; the other
    // setters do the same. An unknown name is accepted here and leaves the item empty.
    if (name != m_name) {
        m_name = name;
        emit changed();
        update();
    }
}

void ScanIcon::setColor(const QColor& color) {
    if (color != m_color) {
        m_color = color;
        emit changed();
        update();
    }
}

void ScanIcon::setSize(double size) {
    if (size != m_size) {
        m_size = size;
        // Just the implicit size follows. A width or height set explicitly on the item stays, and
        // the glyph is still drawn m_size wide from the top left corner.
        setImplicitSize(size, size);
        emit changed();
        update();
    }
}

// The match is exact, case included: "cameraOff" is known, "cameraoff" is not.
bool ScanIcon::knows(const QString& name) {
    return glyphs().count(name) > 0;
}

void ScanIcon::paint(QPainter* painter) {
    const auto found = glyphs().find(m_name);
    if (found == glyphs().end()) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    // The pen is scaled along with the shape: at size 18 the factor is 0.75, and the 1.8 wide line
    // comes out 1.35 wide.
    painter->scale(m_size / 24.0, m_size / 24.0);
    QPen pen(m_color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    found->second(*painter);
}
