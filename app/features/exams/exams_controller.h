#pragma once

#include "app/bootstrap/velumo_store.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The exams screen's state and actions: the filter it shows, the cards of the templates that pass it,
// choosing the active template and adding one made from a typed key.
//
// cards: { templateId, title, pillLabel, pillTone, active, chips } per template, in the store's order.
// filters: { value, label } per segment; familyOptions and choiceOptions: { value, label } for the
// creation dialog's drop-downs, in their order.
class ExamsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY storeChanged)
    // 0 "Tümü", 1 "Sekonic", 2 "KTT"; starts at "Tümü".
    Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QVariantList filters READ filters CONSTANT)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantList familyOptions READ familyOptions CONSTANT)
    Q_PROPERTY(QVariantList choiceOptions READ choiceOptions CONSTANT)
    // The dialog's starting values.
    Q_PROPERTY(int defaultFamily READ defaultFamily CONSTANT)
    Q_PROPERTY(int defaultChoiceCount READ defaultChoiceCount CONSTANT)

public:
    using QObject::QObject;

    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store);
    int filter() const { return m_filter; }
    void setFilter(int filter);
    QVariantList filters() const;
    QVariantList cards() const;
    QVariantList familyOptions() const;
    QVariantList choiceOptions() const;
    int defaultFamily() const;
    int defaultChoiceCount() const { return 5; }

    // Makes the template active (the store notifies only when it was not).
    Q_INVOKABLE void select(const QString& templateId);
    // Builds the template from the dialog's fields by the answer-key rules, puts it first in the store
    // (active) and returns its id. `family` is a FormFamily value, `choiceCount` 3, 4 or 5.
    Q_INVOKABLE QString createTemplate(const QString& title, const QString& keyText, int family,
                                       int choiceCount);

    // The clock for template ids (milliseconds since the epoch); tests fix it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    void storeChanged();
    void changed();

private:
    QPointer<VelumoStore> m_store;
    QMetaObject::Connection m_connection;
    int m_filter = 0;
    std::function<qint64()> m_clock;
};
