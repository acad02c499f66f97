/*
 * Gives lists of titles their common header, flags and dragging. A drag runs from mimeData through
 * titleRows, which reduces the chosen cells to rows and gets each from the subclass's cdRowAt, to
 * packTitleRows. reorder replaces a subclass's display order between the base class's two calls.
 */
#include "models/titlerowsmodel.h"

#include "models/titlerowsmime.h"

#include <QMimeData>

namespace lorvo {

TitleRowsModel::TitleRowsModel(QStringList captions, int sizeColumn, QObject* parent)
    : ReorderableTableModel(parent), m_captions(std::move(captions)), m_sizeColumn(sizeColumn)
{
}

std::vector<CDRow> TitleRowsModel::titleRows(const QModelIndexList& indexes) const
{
    // Cells in rows 4, 4 and 2 give positions 2 and 4.
    const std::vector<int> positions = rowsOf(indexes);
    std::vector<CDRow> out;
    out.reserve(positions.size());
    for (int pos : positions)
        out.push_back(cdRowAt(pos));
    return out;
}

int TitleRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant TitleRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_captions.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_captions[section];
    if (role == Qt::TextAlignmentRole)
        return alignment(section);
    return {};
}

QVariant TitleRowsModel::alignment(int column) const
{
    if (column == m_sizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TitleRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList TitleRowsModel::mimeTypes() const
{
    return {QString::fromLatin1(kTitleRowsMimeType)};
}

QMimeData* TitleRowsModel::mimeData(const QModelIndexList& indexes) const
{
    // Without rows this is null, and the view then starts no drag.
    return packTitleRows(titleRows(indexes));
}

Qt::DropActions TitleRowsModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

void TitleRowsModel::reorder(std::vector<int>& shown, std::vector<int> order)
{
    // Reads the old order, so it must run before shown is replaced. Going from {0, 1, 2} to {2, 0,
    // 1}, an index on row 2 moves to row 0.
    beginReorder([&](int row) { return qsizetype(shown[size_t(row)]); });
    shown = std::move(order);
    endReorder(shown);
}

} // namespace lorvo
