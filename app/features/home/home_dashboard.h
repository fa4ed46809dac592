#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/bootstrap/velumo_store.h"

// The home screen's figures, read from the store afresh whenever it notifies; the screen itself
// keeps no state.
//
// kpis: { icon, label, value, subLabel, colorRole, sparkline } per card.
// recentRows: { id, avatar, name, subtitle, pillLabel, pillTone } for the six newest results.
class HomeDashboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY changed)
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY changed)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY changed)
    Q_PROPERTY(int cleanCount READ cleanCount NOTIFY changed)
    Q_PROPERTY(double readinessRatio READ readinessRatio NOTIFY changed)
    Q_PROPERTY(int readinessPercent READ readinessPercent NOTIFY changed)
    Q_PROPERTY(QString readinessCentre READ readinessCentre NOTIFY changed)
    Q_PROPERTY(QString readinessLine READ readinessLine NOTIFY changed)
    Q_PROPERTY(QVariantList recentRows READ recentRows NOTIFY changed)

public:
    using QObject::QObject;

    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store);

    QVariantList kpis() const;
    bool hasResults() const { return resultCount() > 0; }
    int resultCount() const;
    // Results without suspects.
    int cleanCount() const;
    double readinessRatio() const;
    int readinessPercent() const;
    QString readinessCentre() const;
    QString readinessLine() const;
    QVariantList recentRows() const;

    // The KPI grid for an available width: 4 columns from 900, otherwise 2.
    Q_INVOKABLE int columns(double width) const;
    Q_INVOKABLE double cardWidth(double width, int columns) const;

signals:
    void storeChanged();
    void changed();

private:
    QPointer<VelumoStore> m_store;
    QMetaObject::Connection m_connection;
};
