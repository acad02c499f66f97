/*
 * Carries persistent indexes across a change of row order. beginReorder announces the change and
 * notes the data item behind each persistent index; the caller then changes its order, and
 * endReorder asks where each item is shown now and moves the indexes there. The calls come in
 * pairs, since the notes wait in members between them.
 */
#include "models/reorderablemodel.h"

#include <algorithm>
#include <vector>

namespace lorvo {

std::vector<int> ReorderableTableModel::rowsOf(const QModelIndexList& indexes) const
{
    std::vector<int> rows;
    for (const QModelIndex& idx : indexes) {
        if (idx.isValid() && idx.model() == this)
            rows.push_back(idx.row());
    }
    std::sort(rows.begin(), rows.end());
    // unique drops only neighbouring repeats, so the sort has to come first.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ReorderableTableModel::beginReorder(const std::function<qsizetype(int row)>& itemAt)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_moving = persistentIndexList();
    m_movingItems.clear();
    m_movingItems.reserve(size_t(m_moving.size()));
    for (const QModelIndex& idx : std::as_const(m_moving))
        m_movingItems.push_back(itemAt(idx.row()));
}

void ReorderableTableModel::endReorder(const std::function<int(qsizetype item)>& rowOf)
{
    QModelIndexList after;
    after.reserve(m_moving.size());
    for (qsizetype i = 0; i < m_moving.size(); ++i)
        after.append(index(rowOf(m_movingItems[size_t(i)]), m_moving[i].column()));
    changePersistentIndexList(m_moving, after);
    m_moving.clear();
    m_movingItems.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ReorderableTableModel::endReorder(std::span<const int> order)
{
    // Where each item is shown now; needed only when something follows its row.
    std::vector<int> rowOfItem;
    if (!m_moving.isEmpty()) {
        rowOfItem.resize(order.size());
        // Inverts the order: {2, 0, 1} shows item 2 in row 0, so rowOfItem becomes {1, 2, 0}.
        for (size_t row = 0; row < order.size(); ++row)
            rowOfItem[size_t(order[row])] = int(row);
    }
    endReorder([&](qsizetype item) { return rowOfItem[size_t(item)]; });
}

} // namespace lorvo
