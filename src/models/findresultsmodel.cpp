/*
 * Lists the hits of a title search through two structures: m_found holds the hits as the search
 * stored them, and m_order says which hit each display row shows. Searching refills both within
 * one model reset, while sorting replaces only m_order. With m_order {2, 0, 1}, display row 0
 * shows m_found.rows[2]. The row count comes from m_order, so the two must change together.
 */
#include "models/findresultsmodel.h"

#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "models/icons.h"

namespace lorvo {

FindResultsModel::FindResultsModel(char decimalSeparator, QObject* parent)
    : TitleRowsModel({QStringLiteral("Title"), QStringLiteral("Size"), QStringLiteral("CD Name"),
                      QStringLiteral("Album"), QStringLiteral("Code")},
                     Size, parent),
      m_sep(decimalSeparator), m_softwareIcon(imageListIcon(Image::Software)),
      m_melodyIcon(imageListIcon(Image::Melody))
{
}

int FindResultsModel::search(const Catalogue& catalogue, FoundTitle::Kind kind, const TitleQuery& query)
{
    beginResetModel();
    m_found.clear();
    int count = 0;
    // A FileError is held back until endResetModel has run. Thrown straight through, it would
    // leave the views in an unfinished reset.
    std::exception_ptr failure;
    try {
        count = kind == FoundTitle::Melody ? searchMelodies(catalogue, query, m_found)
                                           : searchSoftware(catalogue, query, m_found);
    } catch (const FileError&) {
        failure = std::current_exception();
    }
    // Every hit takes its place in the order in force before the list shows it.
    orderResults(m_sorter, m_found, m_comparison, m_order);
    endResetModel();
    if (failure)
        std::rethrow_exception(failure);
    return count;
}

// The comparison is kept, so the next search is ordered by it again.
void FindResultsModel::clear()
{
    beginResetModel();
    m_found.clear();
    m_order.clear();
    endResetModel();
}

// The comparison is stored for later searches as well. The new order is built from m_found in a
// separate vector, because reorder needs the old order beside the new one.
void FindResultsModel::sortBy(ResultComparison cmp)
{
    m_comparison = cmp;
    std::vector<int> order;
    orderResults(m_sorter, m_found, cmp, order);
    reorder(m_order, std::move(order));
}

QByteArray FindResultsModel::sizeTextAt(int row) const
{
    return sizeText(rowAt(row).size, m_sep);
}

CDRow FindResultsModel::cdRowAt(int row) const
{
    const FoundTitle& r = rowAt(row);
    return CDRow{m_found.titleText(r).toByteArray(), sizeTextAt(row), m_found.cdNameText(r).toByteArray(), r.id()};
}

int FindResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

QVariant FindResultsModel::data(const QModelIndex& index, int role) const
{
    // Refuses indexes that are invalid, out of range or of another model, because rowAt does no
    // range check of its own.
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
    case Qt::DecorationRole:
        if (index.column() == Title)
            return r.kind == FoundTitle::Melody ? m_melodyIcon : m_softwareIcon;
        break;
    case Qt::TextAlignmentRole:
        return alignment(index.column());
    }
    // Roles and columns without a value here end in an empty QVariant, which a view takes as
    // nothing to show.
    return {};
}

} // namespace lorvo
