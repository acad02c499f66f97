#pragma once
// Item models over one designed CD: its flat list of titles and its tree.
// Both show the core data as it is; after a core operation the owner calls
// refresh(), which resets the model.
#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

namespace lorvo {

struct DesignedCD;
class CDNode;
class CDTree;

class CDListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Title = 0, Size = 1, CDName = 2, Code = 3, ColumnCount = 4 };

    explicit CDListModel(DesignedCD* cd, QObject* parent = nullptr);

    void setCD(DesignedCD* cd);
    DesignedCD* cd() const { return m_cd; }
    void refresh();

    QModelIndex indexForRow(int row, int column = Title) const; // invalid when out of range
    int rowForIndex(const QModelIndex& index) const;            // -1 when invalid

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    DesignedCD* m_cd;
    mutable QHash<int, QIcon> m_icons; // made once, not for every painted row
};

class CDTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CDTreeModel(CDTree* tree, QObject* parent = nullptr);

    void setTree(CDTree* tree);
    CDTree* tree() const { return m_tree; }
    void refresh();
    // One node's text changed (a rename that keeps its place).
    void nodeChanged(CDNode* node);

    QModelIndex indexForNode(const CDNode* node) const;   // invalid for null
    CDNode* nodeForIndex(const QModelIndex& index) const; // null when invalid

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    CDTree* m_tree;
    mutable QHash<int, QIcon> m_icons;
};

} // namespace lorvo
