#pragma once
// The batch screen's list as a model that grows one tile at a time: a report adds one row to the
// view instead of rebuilding the whole list (which, 200 sheets in, stalled the window for frames).

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

class BatchTileModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { tileDataRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Everything anew (a new batch, another filter or search, the store changed).
    void reset(const QVariantList& tiles);
    // One tile at a position (a row goes before the failures, a failure at the end).
    void insert(int position, const QVariantMap& tile);
    // How many of the tiles are results (they come before the failures).
    int resultTiles() const;
    QVariantList tiles() const;

private:
    QList<QVariantMap> m_tiles;
};
