/*
 * Serves a list of maps to views and chooses, for each new list, between refreshing the rows and
 * resetting the model. Only the keys are compared, so a refresh reports all rows as changed.
 */
#include "keyed_list_model.h"

void KeyedListModel::setItems(const QVariantList& items) {
    if (sameKeys(items)) {
        m_items = items;
        // Two empty lists also have the same keys, but then there is no row range to report.
        if (!m_items.isEmpty()) {
            emit dataChanged(index(0), index(static_cast<int>(m_items.size()) - 1));
        }
    } else {
        // The list must be swapped between these two calls, so that views drop their old rows
        // before reading new ones.
        beginResetModel();
        m_items = items;
        endResetModel();
    }
    emit itemsChanged();
}

void KeyedListModel::setKeyName(const QString& name) {
    if (name == m_keyName) {
        return;
    }
    m_keyName = name;
    emit keyNameChanged();
}

bool KeyedListModel::sameKeys(const QVariantList& items) const {
    if (items.size() != m_items.size()) {
        return false;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A key missing from both maps compares as equal.
        if (items[i].toMap().value(m_keyName) != m_items[i].toMap().value(m_keyName)) {
            return false;
        }
    }
    return true;
}

QVariantMap KeyedListModel::get(int row) const {
    return row >= 0 && row < m_items.size() ? m_items[row].toMap() : QVariantMap();
}

int KeyedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size() || role != Qt::UserRole) {
        return {};
    }
    return m_items[index.row()];
}

QHash<int, QByteArray> KeyedListModel::roleNames() const {
    return {{Qt::UserRole, "modelData"}};
}
