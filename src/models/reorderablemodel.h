#pragma once
// A table model whose rows change places when the list is sorted: the
// persistent indexes (the selection, the current row) follow their rows.
#include <QAbstractTableModel>
#include <functional>
#include <span>
#include <vector>

namespace lorvo {

class ReorderableTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    // The rows of this model among the indexes (a selection's cells), ascending, each once.
    std::vector<int> rowsOf(const QModelIndexList& indexes) const;
    // Before the rows move: tells the views and remembers, for each
    // persistent index, the item (the row in the data) that it stands for.
    void beginReorder(const std::function<qsizetype(int row)>& itemAt);
    // After: each persistent index goes to the row that now shows its item.
    void endReorder(const std::function<int(qsizetype item)>& rowOf);
    // The same, for a list now shown in `order` (row -> item).
    void endReorder(std::span<const int> order);

private:
    QModelIndexList m_moving;
    std::vector<qsizetype> m_movingItems;
};

} // namespace lorvo
