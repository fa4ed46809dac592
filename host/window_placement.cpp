/*
 * Works out the window's opening rectangle and minimum size by arithmetic alone, without touching
 * a window. Both results are limited to the work area when one is given.
 */
#include "window_placement.h"

#include <algorithm>

namespace velumo::host {

QRect computeWindowPlacement(QPoint logicalOrigin, QSize logicalSize, double scale,
                             const std::optional<QRect>& workArea) {
    const int scaledWidth = static_cast<int>(logicalSize.width() * scale);
    const int scaledHeight = static_cast<int>(logicalSize.height() * scale);
    if (!workArea) {
        return QRect(static_cast<int>(logicalOrigin.x() * scale), static_cast<int>(logicalOrigin.y() * scale),
                     scaledWidth, scaledHeight);
    }
    const int width = std::min(scaledWidth, workArea->width());
    const int height = std::min(scaledHeight, workArea->height());
    // Integer division truncates toward zero, as the placement has always done.
    const int x = workArea->left() + (workArea->width() - width) / 2;
    // The clamp above keeps the difference from going negative. Top 40, area height 1040 and
    // window height 800 give 40 + 240 / 2 = 160.
    const int y = workArea->top() + (workArea->height() - height) / 2;
    return QRect(x, y, width, height);
}

QSize minimumTrackSize(double scale) {
    return QSize(static_cast<int>(scale * 960), static_cast<int>(scale * 640));
}

QSize effectiveMinimumSize(double scale, const std::optional<QRect>& workArea) {
    const QSize wanted = minimumTrackSize(scale);
    // An empty area would shrink the minimum to nothing, so it counts as unknown.
    if (!workArea || workArea->isEmpty()) {
        return wanted;
    }
    // Each side is limited separately: 1440 × 960 in a 1366 × 1000 area gives 1366 × 960.
    return wanted.boundedTo(workArea->size());
}

} // namespace velumo::host
