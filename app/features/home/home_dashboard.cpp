/*
 * Turns the store's results and counters into values QML can bind to: counts, readiness figures,
 * and variant lists of cards and rows. The getters read the store again on each call and leave the
 * arithmetic and wording to the functions in velumo::home, so nothing is cached here. The store's
 * change signal is forwarded as changed(), which is what makes bindings call the getters again.
 * Without a store they give the same figures as an empty result list.
 */
#include "home_dashboard.h"

#include "design_system/components/pill_tone.h"
#include "home_dashboard_rules.h"

#include <QVariantMap>

using namespace velumo::home;

void HomeDashboard::setStore(VelumoStore* store) {
    if (store == m_store) {
        return;
    }
    // Otherwise a store that was replaced but still lives would go on triggering refreshes here.
    // On the first call the handle is empty and this does nothing.
    disconnect(m_connection);
    m_store = store;
    if (store) {
        m_connection = connect(store, &VelumoStore::changed, this, &HomeDashboard::changed);
    }
    emit storeChanged();
    // The figures now come from another store, or from none, so bindings must re-read at once
    // instead of waiting for the next store notification.
    emit changed();
}

QVariantList HomeDashboard::kpis() const {
    QVariantList out;
    const QList<OmrSheetResult> results = m_store ? m_store->results() : QList<OmrSheetResult>{};
    const QList<Kpi> cards = velumo::home::kpis(results, m_store ? m_store->averageProcessingMs() : 0,
                                                m_store ? m_store->totalMarks() : 0,
                                                m_store ? m_store->suspectCount() : 0);
    for (const Kpi& k : cards) {
        QVariantList spark;
        for (double v : k.sparkline) {
            spark.append(v);
        }
        out.append(QVariantMap{{"icon", k.icon},
                               {"label", k.label},
                               {"value", k.value},
                               {"subLabel", k.subLabel},
                               {"colorRole", k.colorRole},
                               {"sparkline", spark}});
    }
    return out;
}

int HomeDashboard::resultCount() const {
    return m_store ? static_cast<int>(m_store->results().size()) : 0;
}

int HomeDashboard::cleanCount() const {
    return m_store ? resultCount() - m_store->suspectCount() : 0;
}

double HomeDashboard::readinessRatio() const {
    // readiness() clamps the clean count to 0 … total, so the ratio stays within 0 … 1 whatever
    // the store reports.
    return readiness(resultCount(), cleanCount()).ratio;
}

int HomeDashboard::readinessPercent() const {
    return readiness(resultCount(), cleanCount()).percent;
}

QString HomeDashboard::readinessCentre() const {
    return velumo::home::readinessCentre(readinessPercent());
}

QString HomeDashboard::readinessLine() const {
    return velumo::home::readinessLine(readiness(resultCount(), cleanCount()));
}

QVariantList HomeDashboard::recentRows() const {
    QVariantList out;
    if (!m_store) {
        return out;
    }
    const QList<OmrSheetResult> results = m_store->results();
    // Takes the front of the list in the store's own order without sorting, so newest-first
    // depends on the store. With fewer than six results the list is simply shorter.
    for (qsizetype i = 0; i < results.size() && i < kRecentRows; ++i) {
        const OmrSheetResult& r = results.at(i);
        const RecentPill pill = recentPill(r);
        const PillTone tone = pill == RecentPill::suspect ? PillTone::warn : PillTone::ok;
        out.append(QVariantMap{{"id", r.id},
                               {"avatar", avatarLetter(r.studentName)},
                               {"name", r.studentName.trimmed()},
                               {"subtitle", recentSubtitle(r)},
                               {"pillLabel", recentPillLabel(pill)},
                               {"pillTone", static_cast<int>(tone)}});
    }
    return out;
}

int HomeDashboard::columns(double width) const {
    return kpiColumns(width);
}

double HomeDashboard::cardWidth(double width, int columns) const {
    return kpiCardWidth(width, columns);
}
