#pragma once

#include "app/bootstrap/velumo_store.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The settings screen's link to the store: the theme segments and the webhook card's texts, and the
// two changes it makes (the store trims the webhook texts and decides whether to notify).
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY storeChanged)
    // { value, label }: "Sistem", "Açık", "Koyu" with the store's theme modes.
    Q_PROPERTY(QVariantList themeSegments READ themeSegments CONSTANT)
    Q_PROPERTY(int themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(QString webhookSubtitle READ webhookSubtitle NOTIFY changed)
    Q_PROPERTY(QString webhookWarning READ webhookWarning NOTIFY changed)
    Q_PROPERTY(QString webhookActionLabel READ webhookActionLabel NOTIFY changed)

public:
    using QObject::QObject;

    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store);
    QVariantList themeSegments() const;
    int themeMode() const;
    QString webhookSubtitle() const;
    QString webhookWarning() const;
    QString webhookActionLabel() const;

    Q_INVOKABLE void setThemeMode(int mode);
    // The dialog's texts as typed.
    Q_INVOKABLE void saveWebhook(const QString& url, const QString& token);

signals:
    void storeChanged();
    void changed();

private:
    QPointer<VelumoStore> m_store;
    QMetaObject::Connection m_connection;
};
