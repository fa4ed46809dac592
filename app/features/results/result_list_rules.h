#pragma once
// The rules of the results list and the suspect resolver: which results a filter keeps and how its
// segment is labelled, the booklet colour, the answers box, the card's trailing status, the resolver's
// letters, its choices line and the bubble looks of its two previews.

#include "omr_domain/entities/omr_entities.h"

#include <QColor>
#include <QList>
#include <QString>

namespace ResultListRules {

enum class ResultFilter { all, ok, suspect };

bool keeps(ResultFilter filter, const OmrSheetResult& result);
// "Tümü (n)", "Okundu (n)", "Şüpheli (suspectCount)".
QString filterLabel(ResultFilter filter, const QList<OmrSheetResult>& results, int suspectCount);

// The token role ("accent", "info", "warning", "success", "textMuted") a booklet is drawn in.
QString bookletColorRole(const QString& booklet);
// The badge text: the booklet as stored, "?" when empty.
QString bookletBadgeText(const QString& booklet);
// Blanks as "*", cut to 20 characters and "..."; empty for an empty answers string.
QString answersBoxText(const QString& answersString);

enum class StatusTone { ok, warn };
struct TrailingStatus {
    QString label;
    StatusTone tone = StatusTone::ok;
    // Only the open-strip pill opens the resolver.
    bool opensResolver = false;
};
TrailingStatus trailingStatus(const OmrSheetResult& result);

// The first `choiceCount` of "A" … "E" (all five above 5, none below 1).
QStringList resolverLetters(int choiceCount);
// The warning line over the preview; empty when the strip lists fewer than two choices.
QString choicesLine(const SuspectStrip& strip, const QStringList& letters);

struct BubbleLook {
    QColor fill;
    QColor outline;
    QColor letter;
};
// The level of each letter (clamped to 0 … 1, 0 where missing) as a fill from transparent to ink.
QList<BubbleLook> levelsPreview(const QList<double>& levels, int letterCount);
// One patch byte every ten positions (128 outside the patch) decides each letter's look.
QList<BubbleLook> grayPatchPreview(const QByteArray& patch, int letterCount);

} // namespace ResultListRules
