/*
 * Reshapes the store's results into the maps and lists QML reads, leaving wording and colours to
 * ResultListRules. The filter is the only state this class adds: changing it emits changed(),
 * after which cards() walks the store again and keeps the matching results. segments() counts over
 * the whole list, so its labels do not depend on the selection. resolverFor() is called with a
 * result's id and looks the sheet up afresh each time.
 */
#include "results_presenter.h"

#include "result_list_rules.h"

using namespace ResultListRules;

namespace {
ResultFilter filterOf(int value) {
    // Any number other than 1 or 2 means all, so an unexpected filter value shows the full list
    // instead of failing.
    return value == 1 ? ResultFilter::ok : value == 2 ? ResultFilter::suspect : ResultFilter::all;
}

QVariantList looksToVariant(const QList<BubbleLook>& looks, const QStringList& letters) {
    QVariantList list;
    for (int i = 0; i < looks.size(); ++i) {
        // value() gives an empty string when there are fewer letters than looks, where indexing
        // would be out of range.
        list.append(QVariantMap{{"letter", letters.value(i)},
                                {"fill", looks[i].fill},
                                {"outline", looks[i].outline},
                                {"letterColor", looks[i].letter}});
    }
    return list;
}
} // namespace

ResultsPresenter::ResultsPresenter(QObject* parent) : StorePresenter(parent) {}

void ResultsPresenter::setFilter(int filter) {
    if (filter == m_filter) {
        return;
    }
    m_filter = filter;
    emit changed();
}

QVariantList ResultsPresenter::segments() const {
    const QList<OmrSheetResult> results = m_store ? m_store->results() : QList<OmrSheetResult>();
    const int suspects = m_store ? m_store->suspectCount() : 0;
    QVariantList list;
    for (int i = 0; i < 3; ++i) {
        // The loop index is both the value QML gets and the input to filterOf(), so a chosen
        // segment can be passed to setFilter() unchanged.
        list.append(QVariantMap{{"value", i}, {"label", filterLabel(filterOf(i), results, suspects)}});
    }
    return list;
}

QVariantMap ResultsPresenter::cardOf(const OmrSheetResult& r) {
    const TrailingStatus status = trailingStatus(r);
    return {{"id", r.id},
            {"studentName", r.studentName},
            {"studentNumber", r.studentNumber},
            {"booklet", r.booklet},
            {"badgeText", bookletBadgeText(r.booklet)},
            {"bookletRole", bookletColorRole(r.booklet)},
            {"markedCount", r.markedCount()},
            {"emptyCount", r.emptyCount()},
            {"answersBox", answersBoxText(r.answersString())},
            {"statusLabel", status.label},
            {"statusWarn", status.tone == StatusTone::warn},
            {"opensResolver", status.opensResolver}};
}

QVariantList ResultsPresenter::cards() const {
    QVariantList list;
    if (!m_store) {
        return list;
    }
    for (const OmrSheetResult& r : m_store->results()) {
        if (keeps(filterOf(m_filter), r)) {
            list.append(cardOf(r));
        }
    }
    return list;
}

bool ResultsPresenter::hasResults() const {
    return m_store && !m_store->results().isEmpty();
}

QString ResultsPresenter::emptyText() const {
    // Tells apart the two reasons for an empty card list: the filter keeps nothing, or there are
    // no results at all.
    return hasResults() ? QStringLiteral("Bu filtrede sonuç yok") : QStringLiteral("Henüz okunan kağıt yok");
}

int ResultsPresenter::activeChoiceCount() const {
    // Without a store all five letters are offered, not none.
    return m_store ? m_store->activeTemplate().choiceCount : 5;
}

QVariantMap ResultsPresenter::resolverFor(const QString& id, int choiceCount) const {
    if (!m_store) {
        return {};
    }
    for (const OmrSheetResult& r : m_store->results()) {
        if (r.id != id) {
            continue;
        }
        // The first result with this id decides, even if it has no open strip. Strips come one at
        // a time: the next is offered once this one no longer counts as open.
        const QList<SuspectStrip> open = r.openSuspectStrips();
        if (open.isEmpty()) {
            return {};
        }
        const SuspectStrip strip = open.first();
        const QStringList letters = resolverLetters(choiceCount);
        // Levels win when the strip has both; the patch is used only when there are none.
        const bool patchBox = strip.levels.isEmpty();
        const QList<BubbleLook> looks = patchBox ? grayPatchPreview(strip.patch, letters.size())
                                                 : levelsPreview(strip.levels, letters.size());
        // questionIndex stays zero-based for the caller while the title adds one: index 11 is
        // titled "Soru 12".
        return {{"id", r.id},
                {"questionIndex", strip.questionIndex},
                {"title", QStringLiteral("Kontrol Et (Soru %1)").arg(strip.questionIndex + 1)},
                {"kindLabel", strip.kindLabel()},
                {"subtitle", r.studentName + QStringLiteral(" · Kitapçık ") + r.booklet},
                {"choicesLine", choicesLine(strip, letters)},
                {"letters", letters},
                {"patchBox", patchBox},
                {"bubbles", looksToVariant(looks, letters)}};
    }
    return {};
}
