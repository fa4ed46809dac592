#pragma once

#include <QColor>

namespace velumo {

// "A colour at N % opacity": the alpha channel is *replaced* by N % (rounded to the nearest of 0..255),
// never multiplied with the colour's own alpha. This matters for colours that are already translucent:
// the dark border (about 16 % alpha) at 90 % opacity becomes a much stronger line.
QColor withOpacity(const QColor& color, double percent);

// Channel-by-channel interpolation of 8-bit ARGB values; t = 0 gives `from`, t = 1 gives `to`.
// Intermediate channels are truncated toward zero and clamped to 0..255.
QColor lerpColor(const QColor& from, const QColor& to, double t);

} // namespace velumo
