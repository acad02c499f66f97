/*
 * Shows a designed CD to Qt's views twice: its rows as a flat table and its directories and titles
 * as a tree. Both models hold a bare pointer to data they do not own and read it whenever a view
 * asks, so nothing here notices an edit. Whoever changes the data must call refresh(), or
 * nodeChanged() when just one node looks different. Tree indexes carry the node's address, which
 * makes the reset after a removal essential.
 */
#include "gui/cds/cdmodels.h"

#include "core/cds/designedcd.h"
#include "core/text/codec.h"
#include "gui/common/icons.h"

#include <QBrush>
#include <QColor>

namespace lorvo {

namespace {

// Loads an icon on its first use and keeps it by image number, as views ask for it on every
// repaint. The reference holds only until the next insertion into the cache, so callers copy it
// straight away.
const QIcon& cachedIcon(QHash<int, QIcon>& cache, int image)
{
    auto it = cache.find(image);
    if (it == cache.end())
        it = cache.insert(image, imageListIcon(image));
    return *it;
}

} // namespace

// ---------------------------------------------------------------- list

CDListModel::CDListModel(DesignedCD* cd, QObject* parent) : QAbstractTableModel(parent), m_cd(cd) {}

// A null CD is allowed and shows as an empty table.
void CDListModel::setCD(DesignedCD* cd)
{
    beginResetModel();
    m_cd = cd;
    endResetModel();
}

// Called after the rows have changed. The reset makes views read everything anew, and they lose
// their selection and current index with it.
void CDListModel::refresh()
{
    beginResetModel();
    endResetModel();
}

QModelIndex CDListModel::indexForRow(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return {};
    return index(row, column);
}

// Besides indexes of other models, this turns away those left from a longer list: row 5 gives -1
// once only 3 rows remain. Callers may then use the result as a subscript without a further test.
int CDListModel::rowForIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return -1;
    return index.row();
}

int CDListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so any valid parent gets 0, as Qt expects of a table.
    if (parent.isValid() || !m_cd)
        return 0;
    return int(m_cd->rows.size());
}

int CDListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CDListModel::data(const QModelIndex& index, int role) const
{
    // Covers a null m_cd as well, since rowCount() is then 0 and no row passes.
    const int r = rowForIndex(index);
    if (r < 0)
        return {};
    const CDRow& row = m_cd->rows[size_t(r)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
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
        if (index.column() == Size)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

QVariant CDListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        // Picked by section number, so the captions must stand in the order of the column
        // enumerators.
        static const char* const captions[ColumnCount] = {"Title", "Size", "CD Name", "Code"};
        return QString::fromLatin1(captions[section]);
    }
    if (role == Qt::TextAlignmentRole && section == Size)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags CDListModel::flags(const QModelIndex& index) const
{
    if (rowForIndex(index) < 0)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---------------------------------------------------------------- tree

CDTreeModel::CDTreeModel(CDTree* tree, QObject* parent) : QAbstractItemModel(parent), m_tree(tree) {}

void CDTreeModel::setTree(CDTree* tree)
{
    beginResetModel();
    m_tree = tree;
    endResetModel();
}

void CDTreeModel::refresh()
{
    beginResetModel();
    endResetModel();
}

// Enough for a new text, icon or colour of one node. Added, removed or moved nodes need refresh(),
// as the views keep their own idea of the structure.
void CDTreeModel::nodeChanged(CDNode* node)
{
    const QModelIndex idx = indexForNode(node);
    if (idx.isValid())
        emit dataChanged(idx, idx);
}

QModelIndex CDTreeModel::indexForNode(const CDNode* node) const
{
    if (!node)
        return {};
    // The row is the node's place among its siblings at this moment, so an index kept across a
    // move would be wrong.
    return createIndex(node->row(), 0, const_cast<CDNode*>(node));
}

CDNode* CDTreeModel::nodeForIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // The address is trusted as it stands: an index kept after its node was deleted would lead to
    // freed memory.
    return static_cast<CDNode*>(index.internalPointer());
}

QModelIndex CDTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || !m_tree)
        return {};
    if (!parent.isValid()) {
        // The root is the single top-level item, at row 0; everything else hangs below it.
        if (row != 0 || !m_tree->root())
            return {};
        return createIndex(0, 0, m_tree->root());
    }
    const CDNode* p = nodeForIndex(parent);
    if (!p || row >= int(p->children().size()))
        return {};
    // The index borrows the node's address; the parent node's list goes on owning it.
    return createIndex(row, 0, p->children()[size_t(row)].get());
}

QModelIndex CDTreeModel::parent(const QModelIndex& child) const
{
    const CDNode* node = nodeForIndex(child);
    // The root has no parent node and so gets the invalid index, which is how index() and
    // rowCount() recognise the top level.
    if (!node || !node->parent())
        return {};
    return indexForNode(node->parent());
}

int CDTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!m_tree)
        return 0;
    if (!parent.isValid())
        return m_tree->root() ? 1 : 0;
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
    case Qt::ToolTipRole:
        return fromAnsi(node->text);
    case Qt::DecorationRole:
        return cachedIcon(m_icons, node->image());
    case Qt::ForegroundRole:
        // The kind of a node shows in its colour; a selected node is drawn in
        // the selection's own (white) text colour by the view.
        switch (node->kind()) {
        case 'R':
            return QBrush(QColor(255, 0, 0));
        case 'D':
            return QBrush(QColor(0, 0, 0));
        case 'S':
            return QBrush(QColor(0, 0, 255));
        case 'M':
            return QBrush(QColor(0, 128, 0));
        }
        // Any other kind gets no colour from here and is drawn in the view's default.
        break;
    }
    return {};
}

Qt::ItemFlags CDTreeModel::flags(const QModelIndex& index) const
{
    const CDNode* node = nodeForIndex(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (node->kind() != 'R')
        f |= Qt::ItemIsDragEnabled; // the root never moves
    // Only nodes that cannot hold others are marked; an empty container is not, since it may gain
    // children later.
    if (!node->isContainer())
        f |= Qt::ItemNeverHasChildren;
    return f;
}

} // namespace lorvo
