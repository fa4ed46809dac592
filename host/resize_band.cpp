/*
 * Sorts a pointer position into one of nine zones of a window, then translates a zone into the
 * edges it moves and the cursor that fits it. The functions share nothing but the HitZone value.
 */
#include "resize_band.h"

namespace velumo::host {

int resizeBandWidth(double dpi) {
    return static_cast<int>(dpi / 96.0 * 8);
}

HitZone bandHitTest(const EdgeRect& r, QPoint p, int band, bool maximized) {
    if (maximized) {
        return HitZone::client;
    }
    const bool left = r.left <= p.x() && p.x() < r.left + band;
    const bool right = r.right - band <= p.x() && p.x() <= r.right;
    const bool top = r.top <= p.y() && p.y() < r.top + band;
    const bool bottom = r.bottom - band <= p.y() && p.y() <= r.bottom;
    // Corners go first because a corner point passes two edge tests: with a band of 8, a point 3
    // pixels right of and 5 below the window's origin is both top and left, and would otherwise
    // end as top.
    if (top && left) {
        return HitZone::topLeft;
    }
    if (top && right) {
        return HitZone::topRight;
    }
    if (bottom && left) {
        return HitZone::bottomLeft;
    }
    if (bottom && right) {
        return HitZone::bottomRight;
    }
    if (top) {
        return HitZone::top;
    }
    if (bottom) {
        return HitZone::bottom;
    }
    // In a window narrower than two bands both side tests can hold, and left wins.
    if (left) {
        return HitZone::left;
    }
    if (right) {
        return HitZone::right;
    }
    return HitZone::client;
}

Qt::Edges edgesFor(HitZone zone) {
    switch (zone) {
    case HitZone::left:
        return Qt::LeftEdge;
    case HitZone::right:
        return Qt::RightEdge;
    case HitZone::top:
        return Qt::TopEdge;
    case HitZone::bottom:
        return Qt::BottomEdge;
    case HitZone::topLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case HitZone::topRight:
        return Qt::TopEdge | Qt::RightEdge;
    case HitZone::bottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HitZone::bottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case HitZone::client:
        break;
    }
    // The client zone has no edges, so an empty result means there is nothing to resize.
    return {};
}

Qt::CursorShape cursorFor(HitZone zone) {
    switch (zone) {
    case HitZone::left:
    case HitZone::right:
        return Qt::SizeHorCursor;
    case HitZone::top:
    case HitZone::bottom:
        return Qt::SizeVerCursor;
    case HitZone::topLeft:
    case HitZone::bottomRight:
        // This arrow runs from top left to bottom right, which suits both of these corners.
        return Qt::SizeFDiagCursor;
    case HitZone::topRight:
    case HitZone::bottomLeft:
        return Qt::SizeBDiagCursor;
    case HitZone::client:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace velumo::host
