/*
 * Serves the hits of a title search to a view as a flat, read-only table that can be sorted and
 * dragged from. The hits stay in m_found as the search left them; m_order says which hit each
 * shown row holds, so sorting rearranges numbers and not the hits. A search replaces both inside a
 * model reset, whereas sortBy() keeps the hits and moves the persistent indexes, so a selection
 * stays on its titles. Rows leave as CDRow copies through titleRows(), which dragging uses too.
 */
#include "gui/windows/findresultsmodel.h"

#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "gui/cds/titlerowsmime.h"
#include "gui/common/icons.h"

#include <QMimeData>
#include <algorithm>

namespace lorvo {

FindResultsModel::FindResultsModel(char decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent), m_sep(decimalSeparator), m_softwareIcon(imageListIcon(14)),
      m_melodyIcon(imageListIcon(15))
{
}

// Returns the count reported by the search for the chosen kind. A FileError reaches the caller
// only after the hits gathered before it have been sorted and listed.
int FindResultsModel::search(const Catalogue& catalogue, FoundTitle::Kind kind, const TitleQuery& query)
{
    beginResetModel();
    m_found.clear();
    int count = 0;
    std::exception_ptr failure;
    try {
        count = kind == FoundTitle::Melody ? searchMelodies(catalogue, query, m_found)
                                           : searchSoftware(catalogue, query, m_found);
    } catch (const FileError&) {
        // Held back for now: leaving here would skip endResetModel() and keep attached views in
        // the middle of a reset.
        failure = std::current_exception();
    }
    // Every hit takes its place in the order in force before the list shows it.
    m_sorter.sort(m_found, m_comparison, m_order);
    endResetModel();
    if (failure)
        std::rethrow_exception(failure);
    return count;
}

// m_comparison is kept, so the next search lists its hits in the order chosen last.
void FindResultsModel::clear()
{
    beginResetModel();
    m_found.clear();
    m_order.clear();
    endResetModel();
}

// The comparison is remembered as well as applied, because search() sorts new hits by it.
void FindResultsModel::sortBy(ResultComparison cmp)
{
    m_comparison = cmp;
    // Built aside: the old m_order is still needed below to tell which hit each persistent index
    // stood on.
    std::vector<int> order;
    m_sorter.sort(m_found, cmp, order);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The inverse of order, from hit to new row: order {2, 0, 1} gives newPosition {1, 2, 0}.
    std::vector<int> newPosition(m_found.rows.size());
    for (size_t pos = 0; pos < order.size(); ++pos)
        newPosition[size_t(order[pos])] = int(pos);
    // Taken only after layoutAboutToBeChanged, since selection models may create persistent
    // indexes in answer to that signal.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // Old row to hit through the old m_order, then hit to new row. If row 2 showed hit 2, the
    // example above moves it to row 0.
    for (const QModelIndex& idx : before)
        after.append(index(newPosition[size_t(m_order[size_t(idx.row())])], idx.column()));
    m_order = std::move(order);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QByteArray FindResultsModel::sizeTextAt(int row) const
{
    return sizeText(rowAt(row).size, m_sep);
}

// Gives the rows in display order, whatever order they were selected in.
std::vector<CDRow> FindResultsModel::titleRows(const QModelIndexList& indexes) const
{
    std::vector<int> positions;
    for (const QModelIndex& idx : indexes) {
        if (idx.isValid() && idx.model() == this)
            positions.push_back(idx.row());
    }
    // Several cells of one row give its number several times; rows 4, 1, 4 become 1, 4, so each
    // title is handed over once.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<CDRow> out;
    out.reserve(positions.size());
    for (int pos : positions) {
        const FoundTitle& r = rowAt(pos);
        out.push_back(
            CDRow{m_found.titleText(r).toByteArray(), sizeTextAt(pos), m_found.cdNameText(r).toByteArray(), r.id()});
    }
    return out;
}

// A valid parent has no rows, as table cells have no children.
int FindResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int FindResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FindResultsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FoundTitle& r = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Title:
            return fromAnsi(m_found.titleText(r));
        case Size:
            return QString::fromLatin1(sizeText(r.size, m_sep));
        case CDName:
            return fromAnsi(m_found.cdNameText(r));
        case Album:
            return fromAnsi(m_found.albumText(r));
        case Code:
            return QString::fromLatin1(r.id());
        }
        break;
    case Qt::ToolTipRole:
        // Long titles are cut by the column; the tooltip shows them whole.
        if (index.column() == Title)
            return fromAnsi(m_found.titleText(r));
        if (index.column() == Album)
            return fromAnsi(m_found.albumText(r));
        break;
    case Qt::DecorationRole:
        if (index.column() == Title)
            return r.kind == FoundTitle::Melody ? m_melodyIcon : m_softwareIcon;
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == Size)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

QVariant FindResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        // Looked up by section number, so the captions must keep the order of the column values.
        static const char* const captions[] = {"Title", "Size", "CD Name", "Album", "Code"};
        return QString::fromLatin1(captions[section]);
    }
    if (role == Qt::TextAlignmentRole && section == Size)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FindResultsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList FindResultsModel::mimeTypes() const
{
    return {QString::fromLatin1(kTitleRowsMimeType)};
}

QMimeData* FindResultsModel::mimeData(const QModelIndexList& indexes) const
{
    return packTitleRows(QStringLiteral("lvResult"), titleRows(indexes));
}

// Copy only, so a drag never takes rows out of the results.
Qt::DropActions FindResultsModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

} // namespace lorvo
