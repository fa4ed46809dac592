/*
 * Computes the home screen's layout sizes, percentages and Turkish texts from plain arguments,
 * without access to the store. HomeDashboard passes in the results and counters and wraps what
 * comes back for QML. Choices are made in one function and worded in another: readiness() yields
 * the numbers that readinessLine() and readinessCentre() print, and recentPill() picks the state
 * that recentPillLabel() names.
 */
#include "home_dashboard_rules.h"

#include <algorithm>

namespace velumo::home {

int kpiColumns(double width) {
    return width >= kFourColumnMinWidth ? 4 : 2;
}

double kpiCardWidth(double width, int columns) {
    if (columns <= 0) {
        return 0;
    }
    // Four columns have three gaps: a width of 942 leaves 942 - 42 = 900, so 225 per card. A width
    // smaller than the gaps gives 0 rather than a negative size.
    return std::max(0.0, (width - (columns - 1) * kKpiGap) / columns);
}

Readiness readiness(int total, int clean) {
    // An empty list counts as fully ready (ratio 1, 100 %), which also keeps the divisions below
    // away from zero.
    if (total <= 0) {
        return {};
    }
    // Clamped before use so that percent stays within 0 … 100. Adding total before dividing by 2 *
    // total rounds to nearest: 37 of 40 gives (7400 + 40) / 80 = 93.
    clean = std::clamp(clean, 0, total);
    // Whole-number arithmetic: 37 of 40 is exactly 92.5 % and must give 93, which a binary 0.925 × 100
    // need not.
    const int percent = (200 * clean + total) / (2 * total);
    return {total, clean, static_cast<double>(clean) / total, percent};
}

QString readinessCentre(int percent) {
    return QStringLiteral("%") + QString::number(percent);
}

QString readinessLine(const Readiness& r) {
    if (r.total <= 0) {
        return QStringLiteral("Doğrudan okuma için hazır");
    }
    return QStringLiteral("%1 / %2 kâğıt temiz okundu").arg(r.clean).arg(r.total);
}

QString avatarLetter(const QString& studentName) {
    const QString name = studentName.trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    // One whole character, also when it lies outside the Basic Multilingual Plane.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // QString::toUpper maps by Unicode only: it knows no locale.
    return name.left(length).toUpper();
}

QString recentSubtitle(const OmrSheetResult& result) {
    return QStringLiteral("Kitapçık %1 · %2 işaretli · %3 boş")
        .arg(result.booklet)
        .arg(result.markedCount())
        .arg(result.emptyCount());
}

RecentPill recentPill(const OmrSheetResult& result) {
    // Suspects take precedence: a sheet that is already synced but still has suspects is shown as
    // suspect.
    if (result.hasSuspects()) {
        return RecentPill::suspect;
    }
    return result.synced ? RecentPill::synced : RecentPill::read;
}

QString recentPillLabel(RecentPill pill) {
    switch (pill) {
    case RecentPill::suspect:
        return QStringLiteral("Şüpheli");
    case RecentPill::synced:
        return QStringLiteral("Aktarıldı");
    // Leaves the switch for the shared return below, so a value outside the enum would get this
    // label too.
    case RecentPill::read:
        break;
    }
    return QStringLiteral("Okundu");
}

QList<Kpi> kpis(const QList<OmrSheetResult>& results, int averageProcessingMs, int totalMarks,
                int suspectCount) {
    const bool any = !results.isEmpty();
    // Counts synced sheets with suspects as well, unlike recentPill(), so this number can exceed
    // the rows labelled as synced.
    const auto synced = std::count_if(results.begin(), results.end(),
                                      [](const OmrSheetResult& r) { return r.synced; });
    // The last card's sub-label and colour follow suspectCount, not whether there are results, so
    // with a count of 0 an empty list also reads "Temiz".
    return {
        {QStringLiteral("sheet"), QStringLiteral("Bugün Okunan"), QString::number(results.size()),
         any ? QString::number(synced) + QStringLiteral(" aktarıldı") : QStringLiteral("Tarama bekleniyor"),
         QStringLiteral("accent"), {2, 3, 3, 5, 4, 7, 8}},
        {QStringLiteral("bolt"), QStringLiteral("Ortalama Hız"),
         QString::number(averageProcessingMs) + QStringLiteral(" ms"), QStringLiteral("Arka plan işçi havuzu"),
         QStringLiteral("info"), {6, 5, 5, 4, 4, 3, 3}},
        {QStringLiteral("target"), QStringLiteral("Toplam İşaret"), QString::number(totalMarks),
         any ? QStringLiteral("Doğrudan okuma") : QStringLiteral("İşaret bekleniyor"), QStringLiteral("success"),
         {1, 2, 4, 4, 6, 7, 9}},
        {QStringLiteral("warning"), QStringLiteral("Şüpheli İşaret"), QString::number(suspectCount),
         suspectCount > 0 ? QStringLiteral("Kontrol bekliyor") : QStringLiteral("Temiz"),
         suspectCount > 0 ? QStringLiteral("warning") : QStringLiteral("success"), {3, 4, 2, 3, 2, 1, 1}},
    };
}

} // namespace velumo::home
