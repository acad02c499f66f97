#pragma once
// Item models over one designed CD: its flat list of titles and its tree. They
// observe the core data and pass every change on row by row (a reset only when
// the whole content is replaced), so the views keep selection and expansion
// through persistent indexes. Drops land here: title rows dragged from a list
// or from another designed CD and, on the tree, nodes of the same tree. Both
// drag their selection to the other CDs, naming their CD (`set` and `index`,
// as TitleRows has them).
#include "core/cds/cdobserver.h"
#include "models/reorderablemodel.h"
#include "models/titlecolumns.h"
#include "models/titlerowsmime.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <functional>
#include <optional>

namespace lorvo {

struct DesignedCD;
class CDNode;
class CDTree;

class CDListModel : public ReorderableTableModel, public CDRowsObserver, public TitleColumns {
    Q_OBJECT
public:
    // Observes cd's rows until destroyed; cd is CD `index` of the CD set `set`
    // (CDSet::dragKey; 0 for none).
    explicit CDListModel(DesignedCD& cd, quint64 set = 0, int index = 0, QObject* parent = nullptr);
    ~CDListModel() override;

    DesignedCD& cd() const { return m_cd; }

    QModelIndex indexForRow(int row, int column = Title) const; // invalid when out of range
    int rowForIndex(const QModelIndex& index) const;            // -1 when invalid

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // Title rows were dropped on the list, as a move or a copy (what becomes
    // of them is the CD set's call).
    void titlesDropped(const lorvo::TitleRows& payload, Qt::DropAction action);

private:
    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved() override;
    void rowsAboutToBeReordered() override;
    void rowsReordered(const std::vector<int>& newPosition) override;
    void rowsAboutToBeReset() override;
    void rowsReset() override;

    DesignedCD& m_cd;
    quint64 m_set;
    int m_index;
    mutable QHash<int, QIcon> m_icons; // made once, not for every painted row
};

class CDTreeModel : public QAbstractItemModel, public CDTreeObserver {
    Q_OBJECT
public:
    // Drag payload of a node: the tree and the node, good only within this
    // process. A drag carries it beside the node's title rows (TitleRows with
    // its branch), which another CD's views take.
    static constexpr const char* kNodeMimeType = "application/x-lorvo-cd-node";

    // Observes cd's tree until destroyed; cd is CD `index` of the CD set `set`.
    explicit CDTreeModel(DesignedCD& cd, quint64 set = 0, int index = 0, QObject* parent = nullptr);
    ~CDTreeModel() override;

    CDTree& tree() const { return m_tree; }
    // A text confirmed in a node's in-place editor (the root and directories
    // are editable) goes here; it answers whether the node took it, so the
    // one handler stays a function rather than a signal.
    using RenameHandler = std::function<bool(CDNode* node, const QString& text)>;
    void setRenameHandler(RenameHandler handler) { m_onRename = std::move(handler); }

    QModelIndex indexForNode(const CDNode* node) const;   // invalid for null
    CDNode* nodeForIndex(const QModelIndex& index) const; // null when invalid
    // The node a drag payload names, when it is a live node of this tree.
    CDNode* draggedNode(const QMimeData* data) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // Title rows (of a list, or a node of another CD's tree) were dropped on the tree.
    void titlesDropped(const lorvo::TitleRows& payload, Qt::DropAction action);
    // A node was dropped on a node of the same tree that accepts it.
    void nodeDropped(lorvo::CDNode* node, lorvo::CDNode* target);

private:
    void nodeAboutToBeAdded(const CDNode* parent, int row) override;
    void nodeAdded() override;
    void nodeAboutToBeRemoved(const CDNode* node) override;
    void nodeRemoved() override;
    void nodeAboutToBeMoved(const CDNode* node, const CDNode* newParent, int newRow) override;
    void nodeMoved() override;
    void childrenAboutToBeReordered(const CDNode* parent) override;
    void childrenReordered(const CDNode* parent) override;
    void nodeTextChanged(const CDNode* node) override;
    void treeAboutToBeReset() override;
    void treeReset() override;

    DesignedCD& m_cd;
    CDTree& m_tree;
    quint64 m_set;
    int m_index;
    RenameHandler m_onRename;
    bool m_moving = false; // a move that the view may not show (beginMoveRows refused)
    mutable QHash<int, QIcon> m_icons;
};

} // namespace lorvo
