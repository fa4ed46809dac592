#pragma once
// A view of the store for one screen: it holds the store it is given and says `changed()` whenever
// the store does (and when the store is replaced), so that QML bindings on its figures follow.

#include "app/bootstrap/velumo_store.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class StorePresenter : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY changed)

public:
    using QObject::QObject;

    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store);

signals:
    void changed();

protected:
    QPointer<VelumoStore> m_store;
};
