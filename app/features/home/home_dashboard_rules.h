#pragma once
// The home screen's figures and texts, as pure functions of the store's results.

#include "omr_domain/entities/omr_entities.h"

#include <QList>
#include <QString>

namespace velumo::home {

// Four KPI cards from 900 units of width, two below; cards are (width − gaps) / columns wide with
// 14-unit gaps.
inline constexpr double kKpiGap = 14.0;
inline constexpr double kFourColumnMinWidth = 900.0;
int kpiColumns(double width);
double kpiCardWidth(double width, int columns);

// How many of the newest results the recent card lists.
inline constexpr int kRecentRows = 6;

struct Readiness {
    int total = 0;
    int clean = 0;
    // clean / total, 1 without results.
    double ratio = 1.0;
    // ratio × 100 to the nearest whole number, halves away from zero.
    int percent = 100;
};
Readiness readiness(int total, int clean);
// "%75": the percent sign comes first, as Turkish writes it.
QString readinessCentre(int percent);
// "6 / 8 kâğıt temiz okundu", or "Doğrudan okuma için hazır" without results.
QString readinessLine(const Readiness& r);

// The first character of the trimmed name upper-cased by Unicode alone, never by a locale's rules
// (so "i" gives "I", not "İ"); "?" for a blank name.
QString avatarLetter(const QString& studentName);
// "Kitapçık A · 38 işaretli · 2 boş".
QString recentSubtitle(const OmrSheetResult& result);

enum class RecentPill { suspect, synced, read };
RecentPill recentPill(const OmrSheetResult& result);
// "Şüpheli", "Aktarıldı", "Okundu".
QString recentPillLabel(RecentPill pill);

struct Kpi {
    QString icon;
    QString label;
    QString value;
    QString subLabel;
    // A colour role of the theme: "accent", "info", "success", "warning".
    QString colorRole;
    // Decorations: they do not follow the data.
    QList<double> sparkline;
};
// "Bugün Okunan", "Ortalama Hız", "Toplam İşaret", "Şüpheli İşaret", in that order.
QList<Kpi> kpis(const QList<OmrSheetResult>& results, int averageProcessingMs, int totalMarks,
                int suspectCount);

} // namespace velumo::home
