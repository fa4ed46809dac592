/*
 * Builds the detail screen's short texts and the narrow image height from plain arguments, with no
 * state, so equal input gives equal output.
 */
#include "sheet_detail_rules.h"

#include <algorithm>

namespace SheetDetailRules {

QString summaryLine(const OmrSheetResult& r) {
    QString line = QStringLiteral("No: ") + (r.studentNumber.isEmpty() ? QStringLiteral("-") : r.studentNumber) +
                   QStringLiteral(" · Kitapçık ") + r.booklet;
    // The TC part is left out both when the number is absent and when it is stored as an empty
    // text.
    if (r.tcKimlikNo && !r.tcKimlikNo->isEmpty()) {
        line += QStringLiteral(" · TC: ") + *r.tcKimlikNo;
    }
    if (!r.sections.isEmpty()) {
        line += QStringLiteral(" · %1 Ders/Grid").arg(r.sections.size());
    }
    line += QStringLiteral(" · %1 İşaretli · %2 Boş · %3 ms").arg(r.markedCount()).arg(r.emptyCount()).arg(r.processingMs);
    return line;
}

QString enginePillLabel(const OmrSheetResult& r, bool desktop) {
    if (desktop) {
        return r.engineNote;
    }
    return r.isEngineRead() ? QStringLiteral("OpenCV") : QStringLiteral("Mobil");
}

double narrowImageHeight(double availableHeight) {
    // For example, 600 gives 180, while 300 would give 90 and is raised to 110, and 800 would give
    // 240 and is cut to 220.
    return std::clamp(availableHeight * 0.3, 110.0, 220.0);
}

} // namespace SheetDetailRules
