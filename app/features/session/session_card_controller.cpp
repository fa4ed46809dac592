/*
 * Words the session card from the store's result count and whether the session is kept, and
 * empties the results on request. The store's change signal is passed on as textsChanged, so bound
 * texts are read again after results come or go. The static functions build the texts from plain
 * values and need no store.
 */
#include "session_card_controller.h"

void SessionCardController::setStore(VelumoStore* store) {
    if (store == m_store) {
        return;
    }
    // Otherwise a replaced store would go on refreshing this card.
    disconnect(m_storeConnection);
    m_store = store;
    if (m_store) {
        m_storeConnection =
            connect(m_store, &VelumoStore::changed, this, &SessionCardController::textsChanged);
    }
    emit storeChanged();
    emit textsChanged();
}

QString SessionCardController::summaryFor(qsizetype resultCount, bool kept) {
    // Tested before the count, so an unsaved session with 0 results still says that nothing is
    // kept.
    if (!kept) {
        return QStringLiteral("Bu oturum kaydedilmiyor: %1 sonuç yalnızca program açıkken duruyor.")
            .arg(resultCount);
    }
    if (resultCount == 0) {
        return QStringLiteral("Kayıtlı sonuç yok. Okunan sonuçlar bu bilgisayarda saklanır.");
    }
    return QStringLiteral("%1 sonuç bu bilgisayarda saklanıyor; program yeniden açıldığında yerinde olur.")
        .arg(resultCount);
}

QString SessionCardController::confirmationFor(qsizetype resultCount, bool kept) {
    // Images are mentioned for a kept session alone; 12 results in an unkept one give "12 sonuç
    // silinecek."
    const QString what = kept ? QStringLiteral("%1 sonuç ve görüntüleri kalıcı olarak silinecek.")
                              : QStringLiteral("%1 sonuç silinecek.");
    return what.arg(resultCount) +
           QStringLiteral(" Sınav şablonları ve ayarlar kalır. Bu işlem geri alınamaz.");
}

QString SessionCardController::summary() const {
    return m_store ? summaryFor(m_store->results().size(), m_store->sessionKept()) : QString();
}

QString SessionCardController::location() const {
    return m_store ? m_store->sessionLocation() : QString();
}

QString SessionCardController::confirmation() const {
    return m_store ? confirmationFor(m_store->results().size(), m_store->sessionKept()) : QString();
}

QString SessionCardController::clear() {
    if (!canClear()) {
        return QString();
    }
    // Taken before clearing, because afterwards the list no longer tells how many results went.
    const qsizetype count = m_store->results().size();
    m_store->clearResults();
    return QStringLiteral("Oturum boşaltıldı: %1 sonuç silindi.").arg(count);
}
