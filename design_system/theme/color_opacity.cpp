/*
 * Derives colours from other colours, working on 8-bit RGB channels whatever colour model the
 * input uses.
 */
#include "color_opacity.h"

#include <algorithm>
#include <cmath>

namespace velumo {

QColor withOpacity(const QColor& color, double percent) {
    const double clamped = std::clamp(percent, 0.0, 100.0);
    QColor out = color.toRgb();
    // For example, 50 % gives 127.5, which rounds to an alpha of 128.
    out.setAlpha(static_cast<int>(std::lround(clamped / 100.0 * 255.0)));
    return out;
}

namespace {
int lerpChannel(int a, int b, double t) {
    // From 10 to 20 at t = 0.25 this is 12.5, stored as 12. A t outside 0..1 extrapolates until
    // the clamp stops it.
    const double v = a + (b - a) * t;
    return std::clamp(static_cast<int>(v), 0, 255);
}
} // namespace

QColor lerpColor(const QColor& from, const QColor& to, double t) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

} // namespace velumo
