/*
 * Works out from one sheet result what the image pane shows and which controls it offers. The
 * layer is settled first and then resolved to a path, so a layer without an image of its own still
 * shows something. Segments depend only on which paths are set; the corner button also asks the
 * caller's file check.
 */
#include "image_inspector_rules.h"

namespace ImageInspectorRules {

// A chosen layer is kept even when its path is not set; imagePath then does the falling back.
SheetImageLayer effectiveLayer(const OmrSheetResult& r, std::optional<SheetImageLayer> chosen) {
    if (chosen) {
        return *chosen;
    }
    return r.flatImagePath ? SheetImageLayer::flat : SheetImageLayer::original;
}

QString imagePath(const OmrSheetResult& r, SheetImageLayer layer) {
    switch (layer) {
    case SheetImageLayer::flat: return r.flatImagePath.value_or(r.imagePath);
    case SheetImageLayer::overlay: return r.overlayImagePath.value_or(r.flatImagePath.value_or(r.imagePath));
    case SheetImageLayer::original: return r.imagePath;
    }
    return r.imagePath;
}

QList<LayerSegment> segments(const OmrSheetResult& r, bool narrow) {
    return {{SheetImageLayer::flat, narrow ? QStringLiteral("Flat") : QStringLiteral("Flat (Düz)"),
             r.flatImagePath.has_value()},
            {SheetImageLayer::overlay, narrow ? QStringLiteral("Overlay") : QStringLiteral("OMR Overlay"),
             r.overlayImagePath.has_value()},
            {SheetImageLayer::original, QStringLiteral("Orijinal"), true}};
}

bool narrowHeader(double width) {
    return width < 420;
}

CornerButton cornerButton(const OmrSheetResult& r, const FileExists& exists) {
    CornerButton button;
    // The empty path is ruled out first, so the file check is never called with one.
    button.enabled = !r.imagePath.isEmpty() && exists(r.imagePath) && r.isEngineRead();
    button.manual = r.cornersSource == QStringLiteral("manual");
    button.label = r.hasManualCorners() ? QStringLiteral("Köşeler (Manuel)") : QStringLiteral("Köşe Düzelt");
    button.tooltip = button.enabled ? QStringLiteral("Kağıt düzgün düzleşmediyse köşeleri elle ayarlayıp yeniden oku")
                                    : QStringLiteral("Yalnızca OpenCV ile okunan görüntü dosyalarında kullanılabilir");
    return button;
}

} // namespace ImageInspectorRules
