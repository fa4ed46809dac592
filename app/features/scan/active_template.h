/*
 * Reads the active template's id, title and choice count from the store on each call instead of
 * copying them. The store's change signal is passed on as changed(), which all four properties
 * share, so bindings re-read after a store change and after a swap of stores. Without a store the
 * texts are empty and the count is 0.
 */
#pragma once
// The store's active template as plain QML properties, kept current with the store.

#include "app/bootstrap/velumo_store.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ActiveTemplate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY changed)
    Q_PROPERTY(QString templateId READ templateId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int choiceCount READ choiceCount NOTIFY changed)

public:
    using QObject::QObject;
    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store) {
        if (m_store) {
            // Removes every connection from the old store to this object and leaves the store's
            // other listeners alone.
            disconnect(m_store, nullptr, this, nullptr);
        }
        m_store = store;
        if (m_store) {
            connect(m_store, &VelumoStore::changed, this, &ActiveTemplate::changed);
        }
        emit changed();
    }
    QString templateId() const { return m_store ? m_store->activeTemplate().templateId : QString(); }
    QString title() const { return m_store ? m_store->activeTemplate().templateTitle : QString(); }
    int choiceCount() const { return m_store ? m_store->activeTemplate().choiceCount : 0; }

signals:
    void changed();

private:
    QPointer<VelumoStore> m_store;
};
