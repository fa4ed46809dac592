#pragma once
// What the results screen and the suspect resolver show, built from the store at every change:
// the filter segments, the cards of the results the filter keeps, and one sheet's resolver.

#include "app/features/detail/store_presenter.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ResultsPresenter : public StorePresenter {
    Q_OBJECT
    QML_ELEMENT
    // 0 all, 1 ok, 2 suspect.
    Q_PROPERTY(int filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // The active template's choice count: the resolver offers its letters.
    Q_PROPERTY(int activeChoiceCount READ activeChoiceCount NOTIFY changed)

public:
    explicit ResultsPresenter(QObject* parent = nullptr);

    int filter() const { return m_filter; }
    void setFilter(int filter);
    QVariantList segments() const;
    QVariantList cards() const;
    bool hasResults() const;
    QString emptyText() const;
    int activeChoiceCount() const;

    // The first open strip of the result as the resolver shows it, or an empty map when the result
    // is gone or has no open strip. Keys: id, questionIndex, title, kindLabel, subtitle, choicesLine,
    // letters, bubbles (fill, outline, letter colours), patchBox (true: the grey-patch preview).
    Q_INVOKABLE QVariantMap resolverFor(const QString& id, int choiceCount) const;

    // One card as the list shows it (also for tests).
    static QVariantMap cardOf(const OmrSheetResult& result);

private:
    int m_filter = 0;
};
