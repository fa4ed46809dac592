#pragma once
// The settings card that empties the session: what it says about the kept session and the emptying
// itself (the card asks for a confirmation first).

#include "app/bootstrap/velumo_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class SessionCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY textsChanged)
    Q_PROPERTY(QString location READ location NOTIFY textsChanged)
    Q_PROPERTY(QString confirmation READ confirmation NOTIFY textsChanged)
    Q_PROPERTY(bool canClear READ canClear NOTIFY textsChanged)

public:
    explicit SessionCardController(QObject* parent = nullptr) : QObject(parent) {}

    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store);

    // "312 sonuç bu bilgisayarda saklanıyor." or, without a kept session, that nothing is saved.
    QString summary() const;
    // The database file, empty without a kept session.
    QString location() const;
    // The question of the confirmation dialog, naming how many results go.
    QString confirmation() const;
    bool canClear() const { return m_store && !m_store->results().isEmpty(); }

    // Empties the results (with their kept images); gives the confirmation for the snack bar.
    Q_INVOKABLE QString clear();

    // The texts for a result count and whether the session is kept.
    static QString summaryFor(qsizetype resultCount, bool kept);
    static QString confirmationFor(qsizetype resultCount, bool kept);

signals:
    void storeChanged();
    void textsChanged();

private:
    QPointer<VelumoStore> m_store;
    QMetaObject::Connection m_storeConnection;
};
