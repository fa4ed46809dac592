#pragma once
// The sheet detail screen's own texts and sizes: the summary line under the student's name, the
// engine pill, and the height of the image pane in the narrow layout.

#include "omr_domain/entities/omr_entities.h"

#include <QString>

namespace SheetDetailRules {

// "No: … · Kitapçık … [· TC: …] [· n Ders/Grid] · m İşaretli · e Boş · t ms".
QString summaryLine(const OmrSheetResult& result);
// The pill text: the engine note itself on the desktop; "OpenCV" or "Mobil" on narrow layouts.
QString enginePillLabel(const OmrSheetResult& result, bool desktop);
// 30 % of the height available, held to 110 … 220.
double narrowImageHeight(double availableHeight);

} // namespace SheetDetailRules
