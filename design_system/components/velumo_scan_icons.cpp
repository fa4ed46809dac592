/*
 * Provides a fixed set of line icons as painting functions looked up by name. The outlines in
 * glyphs() hold draw calls only; table() wraps each of them in a function that sets pen and brush
 * first, and scanIconPainter() hands out pointers into that wrapped map. Both maps are
 * function-local statics, built on first use and not changed afterwards, so a returned pointer
 * stays valid while the program runs. Coordinates are grid units, so the painter must already be
 * scaled and placed when an icon is drawn.
 */
#include "velumo_scan_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <map>

namespace velumo {

namespace {

using Glyph = std::function<void(QPainter&)>;

void frame(QPainter& p, const QRectF& r, double radius = 2.5) {
    p.drawRoundedRect(r, radius, radius);
}

// Entries set neither pen nor brush and rely on the wrapper made in table(). Names must be unique,
// since a map keeps one entry per key.
const std::map<QString, Glyph>& glyphs() {
    static const std::map<QString, Glyph> all = {
        {QStringLiteral("cameraOff"), [](QPainter& p) {
             frame(p, QRectF(2.5, 7, 13, 10));
             p.drawPolyline(QPolygonF({QPointF(15.5, 10.5), QPointF(21, 7.5), QPointF(21, 16.5), QPointF(15.5, 13.5)}));
             p.drawLine(QPointF(3, 3), QPointF(21, 21));
         }},
        {QStringLiteral("photos"), [](QPainter& p) {
             frame(p, QRectF(6, 3, 15, 15));
             // An open corner to the left of and below the frame suggests a second picture lying
             // behind it.
             p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(3, 21), QPointF(17, 21)}));
             p.drawPolyline(QPolygonF({QPointF(8, 15.5), QPointF(12, 11), QPointF(15, 14), QPointF(16.5, 12.5), QPointF(19.5, 15.5)}));
             p.drawEllipse(QPointF(16.5, 7.5), 1.3, 1.3);
         }},
        {QStringLiteral("crop"), [](QPainter& p) {
             // The two angles cross at (6, 6) and (18, 18), which gives the overlapping ends of a
             // crop mark.
             p.drawPolyline(QPolygonF({QPointF(6, 2.5), QPointF(6, 18), QPointF(21.5, 18)}));
             p.drawPolyline(QPolygonF({QPointF(2.5, 6), QPointF(18, 6), QPointF(18, 21.5)}));
         }},
        {QStringLiteral("scan"), [](QPainter& p) {
             for (const auto& c : {QPointF(3, 3), QPointF(21, 3), QPointF(21, 21), QPointF(3, 21)}) {
                 // The signs point from each corner toward the middle of the grid. For (21, 3), sx
                 // is -1 and sy is 1, so the bracket runs (21, 7), (21, 3), (17, 3).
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
        {QStringLiteral("cloudUpload"), [](QPainter& p) {
             QPainterPath cloud;
             // The path starts at x = 7 and ends at x = 17 on the line y = 19 and is not closed,
             // so the base stays open beneath the arrow.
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
             // Each control point lies one unit from the centre (12, 12) on both axes, which pulls
             // the four sides inward between the tips.
             star.quadTo(13, 11, 21, 12);
             star.quadTo(13, 13, 12, 21);
             star.quadTo(11, 13, 3, 12);
             star.quadTo(11, 11, 12, 3);
             p.drawPath(star);
         }},
        {QStringLiteral("search"), [](QPainter& p) {
             p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
             // The handle starts about 6.4 units from the circle's centre, just outside its radius
             // of 6; the width of the pen closes the gap.
             p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
         }},
        {QStringLiteral("document"), [](QPainter& p) {
             p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(14, 3), QPointF(19, 8), QPointF(19, 21), QPointF(6, 21)}));
             p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)}));
             p.drawLine(QPointF(9, 13), QPointF(16, 13));
             p.drawLine(QPointF(9, 16.5), QPointF(16, 16.5));
         }},
    };
    return all;
}

// Each glyph is drawn in outline with the icons' common round 1.8-unit pen.
const std::map<QString, IconPainter>& table() {
    static const std::map<QString, IconPainter> painters = [] {
        std::map<QString, IconPainter> made;
        for (const auto& [name, glyph] : glyphs()) {
            // The glyph is captured by value, so each painter owns its copy and does not refer
            // back into the glyphs() map.
            made.emplace(name, [glyph](QPainter& p, const QColor& c) {
                // The width is in the painter's own units, so the line grows and shrinks with the
                // icon.
                QPen pen(c, 1.8);
                pen.setCapStyle(Qt::RoundCap);
                pen.setJoinStyle(Qt::RoundJoin);
                p.setPen(pen);
                // Without this, a brush left on the painter would fill closed shapes such as the
                // document's page. Pen and brush stay set after the call, so a caller that needs
                // its own must save and restore them.
                p.setBrush(Qt::NoBrush);
                glyph(p);
            });
        }
        return made;
    }();
    return painters;
}

} // namespace

const IconPainter* scanIconPainter(const QString& name) {
    // The match is exact and case-sensitive: "crop" is found, "Crop" gives nullptr.
    const auto found = table().find(name);
    return found == table().end() ? nullptr : &found->second;
}

} // namespace velumo
