#pragma once

#include <QPoint>
#include <Qt>

namespace velumo::host {

// The window rectangle in screen pixels, right and bottom one past the last pixel.
struct EdgeRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

enum class HitZone { client, left, right, top, bottom, topLeft, topRight, bottomLeft, bottomRight };

// The invisible resize band along the window edges: 8 pixels at 96 DPI, scaled with the monitor
// (10 at 120 DPI, 12 at 144), integer part.
int resizeBandWidth(double dpi);

// Which edge or corner a pointer position (screen pixels) is on. Corners win over edges; a maximized
// window has no band at all.
HitZone bandHitTest(const EdgeRect& window, QPoint pointer, int band, bool maximized);

Qt::Edges edgesFor(HitZone zone);
Qt::CursorShape cursorFor(HitZone zone);

} // namespace velumo::host
