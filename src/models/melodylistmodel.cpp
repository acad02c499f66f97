/*
 * Shows one album's melodies, kept in file order in m_rows and displayed through the index vector
 * m_order. Filling replaces both inside one model reset; sorting rearranges only the indexes.
 */
#include "models/melodylistmodel.h"

#include "core/cds/cdtree.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "models/icons.h"

#include <algorithm>
#include <numeric>

namespace lorvo {

MelodyListModel::MelodyListModel(char decimalSeparator, QObject* parent)
    : TitleRowsModel({QStringLiteral("Title"), QStringLiteral("Size"), QStringLiteral("Cod")}, Size, parent),
      m_sep(decimalSeparator), m_melodyIcon(imageListIcon(kImageMelody))
{
}

int MelodyListModel::fill(const Catalogue& catalogue, qint32 albumCode)
{
    beginResetModel();
    m_rows.clear();
    m_order.clear();
    // The error waits here so that the rows read before it still get their order and the reset is
    // closed before the caller sees it.
    std::exception_ptr failure;
    try {
        readAlbumMelodies(catalogue, albumCode, m_rows);
    } catch (const FileError&) {
        failure = std::current_exception();
    }
    m_order.resize(m_rows.size());
    // Starts with the identity order, {0, 1, 2} for three rows, so an earlier sort does not carry
    // over to a new fill.
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
    if (failure)
        std::rethrow_exception(failure);
    return int(m_rows.size());
}

void MelodyListModel::sortBy(Comparison cmp)
{
    // Sorting starts from the order on display, not from file order. If the list shows {2, 0, 1}
    // and rows 2 and 0 compare equal, 2 stays ahead of 0.
    std::vector<int> order = m_order;
    sortMelodyOrder(m_rows, order, cmp);

    reorder(m_order, std::move(order));
}

CDRow MelodyListModel::cdRowAt(int row) const
{
    return melodyCDRow(rowAt(row), m_sep, m_albumCDName);
}

int MelodyListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

QVariant MelodyListModel::data(const QModelIndex& index, int role) const
{
    // This check protects rowAt, which indexes both vectors without testing the row.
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
    case Qt::DecorationRole:
        if (index.column() == Title)
            return m_melodyIcon;
        break;
    case Qt::TextAlignmentRole:
        return alignment(index.column());
    }
    return {};
}

} // namespace lorvo
