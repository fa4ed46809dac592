/*
 * Keeps the tiles in one list and tells the view about each change, so an insertion costs one new
 * row and only reset rebuilds everything. The caller picks the position, using resultTiles() to
 * keep results ahead of failures.
 */
#include "batch_tile_model.h"

#include <algorithm>

int BatchTileModel::rowCount(const QModelIndex& parent) const {
    // Only the root has rows, as a flat list requires.
    return parent.isValid() ? 0 : static_cast<int>(m_tiles.size());
}

QVariant BatchTileModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_tiles.size() || role != tileDataRole) {
        return {};
    }
    return m_tiles[index.row()];
}

QHash<int, QByteArray> BatchTileModel::roleNames() const {
    return {{tileDataRole, "tileData"}};
}

void BatchTileModel::reset(const QVariantList& tiles) {
    beginResetModel();
    m_tiles.clear();
    for (const QVariant& tile : tiles) {
        m_tiles.append(tile.toMap());
    }
    endResetModel();
}

void BatchTileModel::insert(int position, const QVariantMap& tile) {
    position = std::clamp(position, 0, static_cast<int>(m_tiles.size()));
    // The view must be told before the list changes and again after it, with the position already
    // clamped.
    beginInsertRows(QModelIndex(), position, position);
    m_tiles.insert(position, tile);
    endInsertRows();
}

int BatchTileModel::resultTiles() const {
    // A tile without a "failed" key counts as a result.
    return static_cast<int>(std::count_if(m_tiles.cbegin(), m_tiles.cend(),
                                          [](const QVariantMap& t) { return !t.value(QStringLiteral("failed")).toBool(); }));
}

QVariantList BatchTileModel::tiles() const {
    QVariantList out;
    for (const QVariantMap& tile : m_tiles) {
        out << tile;
    }
    return out;
}
