#pragma once
// The store's result edits for QML screens (the sheet detail, the suspect resolver, the corner
// screen): each forwards to the store, which re-scores, replaces the result and notifies as always.
// A choice of -1 means blank.

#include "app/bootstrap/velumo_store.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class StoreEdits : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY storeChanged)

public:
    using QObject::QObject;
    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store) {
        m_store = store;
        emit storeChanged();
    }

    Q_INVOKABLE void updateQuestionChoice(const QString& id, int questionIndex, int choice);
    Q_INVOKABLE void updateSectionQuestionChoice(const QString& id, int sectionIndex, int questionIndex, int choice);
    // tcKimlikNo: an empty text keeps the stored one.
    Q_INVOKABLE void updateSheetMetadata(const QString& id, const QString& studentNumber, const QString& studentName,
                                         const QString& booklet, const QString& tcKimlikNo = QString());
    // Eight corner numbers; the outcome arrives as rescanFinished(id, replaced).
    Q_INVOKABLE void rescanWithCorners(const QVariantList& corners, const QString& id);
    Q_INVOKABLE bool isRescanning(const QString& id) const { return m_store && m_store->isRescanning(id); }

signals:
    void storeChanged();
    void rescanFinished(const QString& id, bool replaced);

private:
    QPointer<VelumoStore> m_store;
};
