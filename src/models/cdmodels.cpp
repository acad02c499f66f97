/*
 * Shows one DesignedCD to Qt's views in two ways, as a table of title rows and as a tree of nodes.
 * Neither model keeps a copy: both read the CD live and register as its observer, so a structural
 * edit must be announced by one call before the change and another after it, which become Qt's
 * begin and end notifications. A drag packs the titles with the CD's index and set number, so that
 * a drop can recognise its own source. Drops and renames change no data here; they leave through
 * signals and the rename callback.
 */
#include "models/cdmodels.h"

#include "core/cds/designedcd.h"
#include "core/cds/editrules.h"
#include "core/text/codec.h"
#include "models/icons.h"

#include <QBrush>
#include <QColor>
#include <QMimeData>

namespace lorvo {

namespace {

// Makes an icon on first use and keeps it. The reference points into the hash and may go stale at
// the next insertion, so callers copy it at once, as data() does by returning a QVariant.
const QIcon& cachedIcon(QHash<int, QIcon>& cache, int image)
{
    auto it = cache.find(image);
    if (it == cache.end())
        it = cache.insert(image, imageListIcon(image));
    return *it;
}

QString titleRowsType()
{
    return QString::fromLatin1(kTitleRowsMimeType);
}

QString nodeType()
{
    return QString::fromLatin1(CDTreeModel::kNodeMimeType);
}

} // namespace

// ---------------------------------------------------------------- list

CDListModel::CDListModel(DesignedCD& cd, quint64 set, int index, QObject* parent)
    : ReorderableTableModel(parent), m_cd(cd), m_set(set), m_index(index)
{
    // The CD has room for one rows observer, so a newer list model on the same CD replaces this
    // one.
    m_cd.rowsObserver = this;
}

CDListModel::~CDListModel()
{
    // Clears the place only while it is still this model's; otherwise a newer model would stop
    // hearing of changes. The CD must still exist here, so it has to outlive its models.
    if (m_cd.rowsObserver == this)
        m_cd.rowsObserver = nullptr;
}

QModelIndex CDListModel::indexForRow(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    return index(row, column);
}

// Gives -1 for an invalid index, one from another model, or one past the present end of the rows,
// so that callers can use any other result to index m_cd.rows.
int CDListModel::rowForIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return -1;
    return index.row();
}

int CDListModel::rowCount(const QModelIndex& parent) const
{
    // A table row has no children, so only the invalid parent has rows.
    return parent.isValid() ? 0 : int(m_cd.rows.size());
}

int CDListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CDListModel::data(const QModelIndex& index, int role) const
{
    const int r = rowForIndex(index);
    if (r < 0)
        return {};
    const CDRow& row = m_cd.rows[size_t(r)];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Title:
            return fromAnsi(row.title);
        case Size:
            return fromAnsi(row.sizeText);
        case CDName:
            return fromAnsi(row.cdName);
        case Code:
            return fromAnsi(row.id);
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == Title)
            return cachedIcon(m_icons, row.image());
        break;
    case Qt::TextAlignmentRole:
        return alignment(index.column());
    }
    return {};
}

QVariant CDListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return captions()[section];
    if (role == Qt::TextAlignmentRole)
        return alignment(section);
    return {};
}

Qt::ItemFlags CDListModel::flags(const QModelIndex& index) const
{
    if (rowForIndex(index) < 0)
        return Qt::ItemIsDropEnabled; // the empty part of the list takes drops too
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList CDListModel::mimeTypes() const
{
    return {titleRowsType()};
}

QMimeData* CDListModel::mimeData(const QModelIndexList& indexes) const
{
    TitleRows payload;
    // The index and set number name the source CD; canDropMimeData compares them to refuse a
    // list's own titles.
    payload.sourceCD = m_index;
    payload.sourceSet = m_set;
    for (int r : rowsOf(indexes))
        payload.rows.push_back(m_cd.rows[size_t(r)]);
    return packTitleRows(payload);
}

Qt::DropActions CDListModel::supportedDragActions() const
{
    // Titles move to another CD, or copy with Ctrl; the move is the CD set's
    // work, the view never removes a row by itself.
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions CDListModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

bool CDListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    // Titles from any list are welcome anywhere, the drop point plays no
    // part; only the list's own titles are not.
    return data && data->hasFormat(titleRowsType()) && !draggedFromCD(data, m_set, m_index);
}

bool CDListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                               const QModelIndex& parent)
{
    // Checked again here because a drop may arrive without the view having asked first.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Only the signal goes out, with the action telling a move from a copy. No row is inserted
    // here; changes to the rows are announced through the observer calls below.
    if (const std::optional<TitleRows> payload = unpackTitleRows(data))
        emit titlesDropped(*payload, action);
    return true;
}

void CDListModel::rowsAboutToBeInserted(int first, int last)
{
    // Must run while m_cd.rows still has its old size, because rowCount reads that vector directly
    // and Qt expects the old count until endInsertRows.
    beginInsertRows({}, first, last);
}

void CDListModel::rowsInserted()
{
    endInsertRows();
}

void CDListModel::rowsAboutToBeRemoved(int first, int last)
{
    beginRemoveRows({}, first, last);
}

void CDListModel::rowsRemoved()
{
    endRemoveRows();
}

void CDListModel::rowsAboutToBeReordered()
{
    // Each row is keyed by its old number, which endReorder then looks up in newPosition.
    beginReorder([](int row) { return qsizetype(row); });
}

void CDListModel::rowsReordered(const std::vector<int>& newPosition)
{
    // newPosition is indexed by the old row and holds the new one: with {2, 0, 1}, old row 0 goes
    // to row 2 and old row 1 to row 0. A row beyond its end keeps its number.
    endReorder([&](qsizetype row) { return size_t(row) < newPosition.size() ? newPosition[size_t(row)] : int(row); });
}

void CDListModel::rowsAboutToBeReset()
{
    beginResetModel();
}

void CDListModel::rowsReset()
{
    endResetModel();
}

// ---------------------------------------------------------------- tree

CDTreeModel::CDTreeModel(DesignedCD& cd, quint64 set, int index, QObject* parent)
    : QAbstractItemModel(parent), m_cd(cd), m_tree(cd.tree), m_set(set), m_index(index)
{
    // The tree too is given a single observer, apart from the one for the rows, so a list model
    // and a tree model can follow the same CD together.
    m_tree.setObserver(this);
}

CDTreeModel::~CDTreeModel()
{
    // As in the list model, a successor that has already registered is left in place.
    if (m_tree.observer() == this)
        m_tree.setObserver(nullptr);
}

QModelIndex CDTreeModel::indexForNode(const CDNode* node) const
{
    // Null stands for the parent of the root, which Qt writes as the invalid index; the observer
    // calls below rely on this when the root itself comes or goes.
    if (!node)
        return {};
    // The row is asked of the node each time, so the index is right only for the node's present
    // place.
    return createIndex(node->row(), 0, const_cast<CDNode*>(node));
}

CDNode* CDTreeModel::nodeForIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // The pointer is taken from the index unchecked, so an index must not be used after its node
    // is gone.
    return static_cast<CDNode*>(index.internalPointer());
}

QModelIndex CDTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    // The root is the one top-level item, at row 0; an empty tree has none.
    if (!parent.isValid()) {
        if (row != 0 || !m_tree.root())
            return {};
        return createIndex(0, 0, m_tree.root());
    }
    const CDNode* p = nodeForIndex(parent);
    if (!p || row >= int(p->children().size()))
        return {};
    return createIndex(row, 0, p->children()[size_t(row)].get());
}

QModelIndex CDTreeModel::parent(const QModelIndex& child) const
{
    const CDNode* node = nodeForIndex(child);
    if (!node || !node->parent())
        return {};
    return indexForNode(node->parent());
}

int CDTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_tree.root() ? 1 : 0;
    // By Qt's convention only column 0 has children.
    if (parent.column() != 0)
        return 0;
    const CDNode* p = nodeForIndex(parent);
    return p ? int(p->children().size()) : 0;
}

int CDTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant CDTreeModel::data(const QModelIndex& index, int role) const
{
    const CDNode* node = nodeForIndex(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return fromAnsi(node->text);
    case Qt::DecorationRole:
        return cachedIcon(m_icons, node->image());
    case Qt::ForegroundRole:
        // The kind of a node shows in its colour; the tree's delegate draws a
        // selected node in white instead.
        switch (node->kind()) {
        case IdKind::Root:
            return QBrush(QColor(255, 0, 0));
        case IdKind::Directory:
            return QBrush(QColor(0, 0, 0));
        case IdKind::Software:
            return QBrush(QColor(0, 0, 255));
        case IdKind::Melody:
            return QBrush(QColor(0, 128, 0));
        case IdKind::Other:
            // Keeps the view's own text colour.
            break;
        }
        break;
    }
    return {};
}

Qt::ItemFlags CDTreeModel::flags(const QModelIndex& index) const
{
    const CDNode* node = nodeForIndex(index);
    if (!node)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (node->kind() != IdKind::Root)
        f |= Qt::ItemIsDragEnabled; // the root never moves
    if (isRenamable(node))
        f |= Qt::ItemIsEditable;
    // Tells the view that a title can never be expanded, so it need not ask for children.
    if (!node->isContainer())
        f |= Qt::ItemNeverHasChildren;
    return f;
}

bool CDTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CDNode* node = nodeForIndex(index);
    // Refused for another role, a node that may not be renamed, or when no rename callback is set.
    // Otherwise the callback decides, and its answer tells the view whether the edit was taken.
    if (role != Qt::EditRole || !node || !isRenamable(node) || !m_onRename)
        return false;
    // The change itself reaches the views through the tree's observer.
    return m_onRename(node, value.toString());
}

QStringList CDTreeModel::mimeTypes() const
{
    // Two formats because a node drag serves two targets: the node's address for this same tree,
    // the title rows for other CDs.
    return {titleRowsType(), nodeType()};
}

QMimeData* CDTreeModel::mimeData(const QModelIndexList& indexes) const
{
    // Only the first index counts, so one drag carries one branch. Without data, as for the root,
    // the view starts no drag.
    const CDNode* node = indexes.isEmpty() ? nullptr : nodeForIndex(indexes.first());
    if (!node || node == m_tree.root())
        return nullptr;
    // For another CD: the node with everything under it, and the rows of its titles.
    TitleRows payload;
    payload.sourceCD = m_index;
    payload.sourceSet = m_set;
    payload.branch = captureNodes(m_tree, node);
    payload.branchAt = m_tree.indexOf(node);
    // Looks rows up by title ID, so the list is not searched again for every node. The pointers
    // lead into m_cd.rows and hold only because nothing changes the rows in this function.
    QHash<TitleId, const CDRow*> rowOf;
    for (const CDRow& row : m_cd.rows)
        rowOf.insert(TitleId::read(row.id), &row);
    // The rows follow the order of the branch. Directories add none, nor does a title without a
    // row in the list.
    for (const CDStateNode& n : payload.branch) {
        const TitleId id = TitleId::read(n.id);
        if (const CDRow* row = id.isTitle() ? rowOf.value(id, nullptr) : nullptr)
            payload.rows.push_back(*row);
    }
    QMimeData* mime = packTitleRows(payload);
    // For this tree: the node itself.
    mime->setData(nodeType(), QByteArray::number(quintptr(&m_tree)) + ' ' + QByteArray::number(quintptr(node)));
    return mime;
}

CDNode* CDTreeModel::draggedNode(const QMimeData* data) const
{
    if (!data || !data->hasFormat(nodeType()))
        return nullptr;
    const QList<QByteArray> parts = data->data(nodeType()).split(' ');
    bool treeOk = false, nodeOk = false;
    // The first number must be this tree's address, so a node dragged from another CD's tree gives
    // null and is then handled as titles. Text that is no number parses as 0 and matches no tree.
    if (parts.size() != 2 || parts[0].toULongLong(&treeOk) != quintptr(&m_tree))
        return nullptr;
    const quintptr address = parts[1].toULongLong(&nodeOk);
    if (!treeOk || !nodeOk)
        return nullptr;
    // Found by address among the live nodes, never followed blindly.
    for (CDNode* n : m_tree.preorder()) {
        if (quintptr(n) == address)
            return n;
    }
    return nullptr;
}

Qt::DropActions CDTreeModel::supportedDragActions() const
{
    // A node moves (to another CD, or copies there with Ctrl); every move is
    // the models' and the CD set's own, the view never removes a row by itself.
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions CDTreeModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

bool CDTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const
{
    if (!data)
        return false;
    // A node of this tree moves onto the node under the pointer when the move
    // rules allow it, whatever the drag's action.
    if (const CDNode* node = draggedNode(data)) {
        // Over the empty part of the view there is no target, so the node is refused there, while
        // titles from elsewhere are accepted.
        const CDNode* target = nodeForIndex(parent);
        return target && m_tree.acceptsMove(node, target);
    }
    // Titles from a list or another CD, anywhere; not this CD's own.
    return data->hasFormat(titleRowsType()) && !draggedFromCD(data, m_set, m_index);
}

bool CDTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                               const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The node is tried before the titles because a drag from this tree carries both formats. The
    // check above has already made sure that the target node exists.
    if (CDNode* node = draggedNode(data)) {
        emit nodeDropped(node, nodeForIndex(parent));
        return true;
    }
    if (const std::optional<TitleRows> payload = unpackTitleRows(data))
        emit titlesDropped(*payload, action);
    return true;
}

void CDTreeModel::nodeAboutToBeAdded(const CDNode* parent, int row)
{
    // For a new root the parent is null, which gives the invalid index Qt expects for a top-level
    // row.
    beginInsertRows(indexForNode(parent), row, row);
}

void CDTreeModel::nodeAdded()
{
    endInsertRows();
}

void CDTreeModel::nodeAboutToBeRemoved(const CDNode* node)
{
    // The node must still be in the tree here, since its parent and row are read from it.
    beginRemoveRows(indexForNode(node->parent()), node->row(), node->row());
}

void CDTreeModel::nodeRemoved()
{
    endRemoveRows();
}

void CDTreeModel::nodeAboutToBeMoved(const CDNode* node, const CDNode* newParent, int newRow)
{
    // The old parent and row are read before the move. newRow goes to beginMoveRows as it is, and
    // Qt counts that position before the node leaves: moving child 0 behind child 2 of the same
    // parent means 3, not 2.
    const QModelIndex from = indexForNode(node->parent());
    // beginMoveRows refuses no real move here (a node never goes inside
    // itself), but if it did, a layout change keeps the views right.
    m_moving = beginMoveRows(from, node->row(), node->row(), indexForNode(newParent), newRow);
    if (!m_moving)
        emit layoutAboutToBeChanged();
}

void CDTreeModel::nodeMoved()
{
    // m_moving remembers which notification was opened, so that the matching one closes it;
    // endMoveRows without an accepted beginMoveRows would upset Qt's bookkeeping.
    if (m_moving)
        endMoveRows();
    else
        emit layoutChanged();
    m_moving = false;
}

void CDTreeModel::childrenAboutToBeReordered(const CDNode* parent)
{
    // Names only this parent, so views need not treat the rest of the tree as changed.
    emit layoutAboutToBeChanged({QPersistentModelIndex(indexForNode(parent))}, QAbstractItemModel::VerticalSortHint);
}

void CDTreeModel::childrenReordered(const CDNode* parent)
{
    // Every index carries its node, so a persistent index only needs the
    // node's new row.
    const QModelIndexList held = persistentIndexList();
    // Runs over a copy of the list, so changing persistent indexes in the loop does not disturb
    // it. If a node went from row 2 to row 0, its held index becomes row 0 with the same node.
    // Deeper nodes keep their rows and need nothing, so selection and expansion stay with their
    // nodes.
    for (const QModelIndex& old : held) {
        const CDNode* node = nodeForIndex(old);
        if (node && node->parent() == parent)
            changePersistentIndex(old, indexForNode(node));
    }
    emit layoutChanged({QPersistentModelIndex(indexForNode(parent))}, QAbstractItemModel::VerticalSortHint);
}

void CDTreeModel::nodeTextChanged(const CDNode* node)
{
    const QModelIndex idx = indexForNode(node);
    // Only the text roles are announced; colour and icon are not reported as changed.
    emit dataChanged(idx, idx, {Qt::DisplayRole, Qt::EditRole});
}

void CDTreeModel::treeAboutToBeReset()
{
    // All indexes become invalid with the reset, so this must come before any node is destroyed,
    // while the pointers they carry still lead to live nodes.
    beginResetModel();
}

void CDTreeModel::treeReset()
{
    endResetModel();
}

} // namespace lorvo
