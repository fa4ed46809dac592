#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace velumo::host {

// Where the main window opens: the logical size scaled by the monitor's scale (integer part), centred in
// the monitor's work area and clamped to it. Without work-area information the window goes to the
// scaled origin with the scaled size, so the origin otherwise only chooses the monitor.
QRect computeWindowPlacement(QPoint logicalOrigin, QSize logicalSize, double scale,
                             const std::optional<QRect>& workArea);

// The smallest size the user can drag the window to: 960 × 640 logical pixels, integer part after scaling.
QSize minimumTrackSize(double scale);

// The minimum actually applied: never larger than the work area, so that on a small or strongly scaled
// screen (1366 × 768 at 150 % leaves 910 × 512 logical pixels) the window still fits and its own title
// bar with the close button stays reachable.
QSize effectiveMinimumSize(double scale, const std::optional<QRect>& workArea);

} // namespace velumo::host
