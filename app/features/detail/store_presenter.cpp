/*
 * Swaps the watched store and passes its change signal on as the presenter's own.
 */
#include "store_presenter.h"

void StorePresenter::setStore(VelumoStore* store) {
    if (store == m_store) {
        return;
    }
    // Without this the old store would go on triggering `changed()` here after being replaced.
    if (m_store) {
        disconnect(m_store, nullptr, this, nullptr);
    }
    m_store = store;
    if (m_store) {
        connect(m_store, &VelumoStore::changed, this, &StorePresenter::changed);
    }
    emit changed();
}
