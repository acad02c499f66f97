/*
 * Serves the melodies of one album to a view as a flat, read-only table. m_rows keeps them as they
 * were read and m_order maps each shown row to its place there, so sorting touches only m_order.
 * fill() replaces both within a model reset and starts again from the order read; sortBy() then
 * rearranges what is shown and carries persistent indexes along. Selected or dragged rows are
 * turned into CDRow entries by titleRows().
 */
#include "gui/windows/melodylistmodel.h"

#include "core/cds/cdtree.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "gui/cds/titlerowsmime.h"
#include "gui/common/icons.h"

#include <QMimeData>
#include <algorithm>
#include <numeric>

namespace lorvo {

MelodyListModel::MelodyListModel(char decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent), m_sep(decimalSeparator), m_melodyIcon(imageListIcon(kImageMelody))
{
}

// Returns the number of rows listed. When reading fails with a FileError, the rows already in
// m_rows are still shown, and the error is passed on once the reset is closed.
int MelodyListModel::fill(const Catalogue& catalogue, qint32 albumCode)
{
    beginResetModel();
    m_rows.clear();
    m_order.clear();
    std::exception_ptr failure;
    try {
        readAlbumMelodies(catalogue, albumCode, m_rows);
    } catch (const FileError&) {
        failure = std::current_exception();
    }
    // Sized after the read, so it also fits a list cut short by a failure. Three rows give {0, 1,
    // 2}, which drops the sorting of the album shown before.
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
    if (failure)
        std::rethrow_exception(failure);
    return int(m_rows.size());
}

// Applies to the present rows only; the next fill() does not repeat it.
void MelodyListModel::sortBy(Comparison cmp)
{
    // A copy, because the mapping of persistent indexes below still needs the old m_order.
    std::vector<int> order = m_order;
    sortMelodyOrder(m_rows, order, cmp);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Where each row of m_rows is shown after the sort.
    std::vector<int> newPosition(m_rows.size());
    // An order of {1, 2, 0} gives newPosition {2, 0, 1}: the first row of m_rows is now shown
    // last.
    for (size_t pos = 0; pos < order.size(); ++pos)
        newPosition[size_t(order[pos])] = int(pos);
    // Read after the signal above, which may make selection models add persistent indexes.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& idx : before)
        after.append(index(newPosition[size_t(m_order[size_t(idx.row())])], idx.column()));
    // Replaced only now that the old positions have been translated; from here on rows are looked
    // up in the new order.
    m_order = std::move(order);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Each row gets the one CD name in m_albumCDName, which fill() leaves as it is.
std::vector<CDRow> MelodyListModel::titleRows(const QModelIndexList& indexes) const
{
    std::vector<int> positions;
    for (const QModelIndex& idx : indexes) {
        // Row numbers of another model would pick unrelated melodies here, so such indexes are
        // dropped.
        if (idx.isValid() && idx.model() == this)
            positions.push_back(idx.row());
    }
    // Sorting puts the rows in display order and brings repeats together, which std::unique needs
    // to remove them.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<CDRow> out;
    out.reserve(positions.size());
    for (int pos : positions)
        out.push_back(melodyCDRow(rowAt(pos), m_sep, m_albumCDName));
    return out;
}

int MelodyListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int MelodyListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MelodyListModel::data(const QModelIndex& index, int role) const
{
    // Refuses indexes that are invalid, out of range or from another model before rowAt() uses the
    // row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MelodyRow& r = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Title:
            return fromAnsi(r.titleText());
        case Size:
            return QString::fromLatin1(sizeText(r.size, m_sep));
        case Cod:
            return QString::number(r.code);
        }
        break;
    case Qt::ToolTipRole:
        if (index.column() == Title)
            return fromAnsi(r.titleText());
        break;
    case Qt::DecorationRole:
        if (index.column() == Title)
            return m_melodyIcon;
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == Size)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

QVariant MelodyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        // The order must match the column values, as the section number picks the caption.
        static const char* const captions[] = {"Title", "Size", "Cod"};
        return QString::fromLatin1(captions[section]);
    }
    if (role == Qt::TextAlignmentRole && section == Size)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags MelodyListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList MelodyListModel::mimeTypes() const
{
    return {QString::fromLatin1(kTitleRowsMimeType)};
}

// The rows travel with the name of this list, and the caller takes ownership of the returned
// object.
QMimeData* MelodyListModel::mimeData(const QModelIndexList& indexes) const
{
    return packTitleRows(QString::fromLatin1(kMelodyListName), titleRows(indexes));
}

Qt::DropActions MelodyListModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

} // namespace lorvo
