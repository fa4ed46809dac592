#pragma once
// The image pane's rules: the layer shown when none was chosen, the file each layer shows, its
// segments, and the state of the corner button with its tooltip.

#include "omr_domain/entities/omr_entities.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace ImageInspectorRules {

enum class SheetImageLayer { flat, overlay, original };

// Whether a file exists at a path; the screen asks the file system at every build.
using FileExists = std::function<bool(const QString& path)>;

SheetImageLayer effectiveLayer(const OmrSheetResult& result, std::optional<SheetImageLayer> chosen);
// The first set path the layer falls back through.
QString imagePath(const OmrSheetResult& result, SheetImageLayer layer);

struct LayerSegment {
    SheetImageLayer layer;
    QString label;
    bool enabled = true;
};
// flat, overlay, original; the short labels on a narrow header.
QList<LayerSegment> segments(const OmrSheetResult& result, bool narrow);
// Below 420 units the header uses the short labels and the icon-only corner button.
bool narrowHeader(double width);

struct CornerButton {
    bool enabled = false;
    // Text and outline in `warning` for corners set by hand.
    bool manual = false;
    QString label;
    QString tooltip;
};
// Enabled only for an engine reading whose source file still exists.
CornerButton cornerButton(const OmrSheetResult& result, const FileExists& exists);

} // namespace ImageInspectorRules
