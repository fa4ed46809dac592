#pragma once
// The scan screens' line icons, on the same 24-unit grid as VelumoIcon's own: cameraOff, photos, crop,
// scan, autoFix, fullFrame, openInNew, cloudUpload, sparkle, search, document.

#include "velumo_icon_screens.h"

namespace velumo {
const IconPainter* scanIconPainter(const QString& name);
} // namespace velumo
