#pragma once
// A list model over a list of maps that keeps its rows when a new list has the same keys in the
// same order: the rows only change their data, so a view keeps its scroll position and its
// delegates when, say, one question of a long sheet is marked. Another sequence of keys resets it.

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
    // The map key that names a row (e.g. "id", "question").
    Q_PROPERTY(QString keyName READ keyName WRITE setKeyName NOTIFY keyNameChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    QVariantList items() const { return m_items; }
    void setItems(const QVariantList& items);
    QString keyName() const { return m_keyName; }
    void setKeyName(const QString& name);
    int count() const { return static_cast<int>(m_items.size()); }
    // The map at `row`, or an empty map.
    Q_INVOKABLE QVariantMap get(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // One role, "modelData": the row's map.
    QHash<int, QByteArray> roleNames() const override;

signals:
    void itemsChanged();
    void keyNameChanged();

private:
    bool sameKeys(const QVariantList& items) const;

    QVariantList m_items;
    QString m_keyName = QStringLiteral("id");
};
