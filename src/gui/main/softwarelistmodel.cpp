/*
 * Presents the catalogue's filtered titles as a table whose sorting never moves the rows
 * themselves. m_rows keeps the order the catalogue delivered and m_order maps each shown position
 * to a row in it; fill rebuilds both, while sortBy replaces only m_order. The fit marks are
 * separate state that outlives a refill: data works them out per row on request, from the free
 * space and the codes last given to setFitMarks. Drags turn shown positions back into designed-CD
 * rows through titleRows.
 */
#include "gui/main/softwarelistmodel.h"

#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "gui/cds/titlerowsmime.h"
#include "gui/common/icons.h"

#include <QCollator>
#include <QLocale>
#include <QMimeData>
#include <algorithm>
#include <numeric>

namespace lorvo {

SoftwareListModel::SoftwareListModel(char decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent), m_sep(decimalSeparator), m_softwareIcon(imageListIcon(14))
{
    // Only italics is set, so the view's own font (bold or not) stays under it.
    QFont italic;
    italic.setItalic(true);
    m_onCDFont = italic;
    m_tooLargeBrush = QBrush(QColor(150, 150, 150));
}

void SoftwareListModel::setFitMarks(std::optional<qint64> freeUnits, std::vector<qint32> codesOnCD)
{
    // Sorted and without duplicates, {7, 3, 7} becomes {3, 7}. That lets the comparison below
    // ignore order and repeats, and markAt relies on it for its binary search.
    std::sort(codesOnCD.begin(), codesOnCD.end());
    codesOnCD.erase(std::unique(codesOnCD.begin(), codesOnCD.end()), codesOnCD.end());
    if (freeUnits == m_freeUnits && codesOnCD == m_codesOnCD)
        return;
    m_freeUnits = freeUnits;
    m_codesOnCD = std::move(codesOnCD);
    // An empty model has no valid corner indexes to report. Only the two roles that depend on the
    // marks are named.
    if (!m_order.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::ForegroundRole, Qt::FontRole});
}

SoftwareListModel::Mark SoftwareListModel::markAt(int row) const
{
    const SoftwareRow& r = rowAt(row);
    // Being on the CD wins over being too large. A title exactly as large as the free space is not
    // marked: with 500 units free, 500 passes and 501 is too large. Without a free space value no
    // title is too large.
    if (!m_codesOnCD.empty() && std::binary_search(m_codesOnCD.begin(), m_codesOnCD.end(), r.code))
        return Mark::OnCD;
    if (m_freeUnits && r.size > *m_freeUnits)
        return Mark::TooLarge;
    return Mark::None;
}

void SoftwareListModel::fill(const Catalogue& catalogue, qint32 categoryId, QByteArrayView filter, bool fromStart)
{
    beginResetModel();
    m_rows.clear();
    m_order.clear();
    // Held back until endResetModel has run, since leaving between the two reset calls would
    // strand the attached views in a reset. Rows already in m_rows when the read fails stay and
    // are shown; the caller still gets the exception.
    std::exception_ptr failure;
    try {
        catalogue.filterSoftware(categoryId, filter, fromStart, m_rows);
    } catch (const FileError&) {
        failure = std::current_exception();
    }
    // A fresh fill is in catalogue order, so a caller that wants the earlier sorting has to call
    // sortBy again.
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
    if (failure)
        std::rethrow_exception(failure);
}

void SoftwareListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_order.clear();
    endResetModel();
}

void SoftwareListModel::sortBy(Comparison cmp)
{
    // Works on a copy because the old m_order is still needed to move the persistent indexes. The
    // stable sort starts from the current order, so ties keep it: sorting by size and then by
    // title leaves equal titles in size order.
    std::vector<int> order = m_order;
    auto sortOn = [&](auto less) { std::stable_sort(order.begin(), order.end(), less); };
    const auto& rows = m_rows;
    switch (cmp) {
    case Comparison::Title:
        sortOn(
            [&](int a, int b) { return compareBytes(rows[size_t(a)].titleText(), rows[size_t(b)].titleText()) < 0; });
        break;
    case Comparison::CDName:
        sortOn(
            [&](int a, int b) { return compareBytes(rows[size_t(a)].cdNameText(), rows[size_t(b)].cdNameText()) < 0; });
        break;
    case Comparison::Size:
        // The size text denotes the record's size exactly, so its number is the size itself.
        sortOn([&](int a, int b) { return rows[size_t(a)].size < rows[size_t(b)].size; });
        break;
    case Comparison::CodeAscending:
        sortOn([&](int a, int b) { return rows[size_t(a)].code < rows[size_t(b)].code; });
        break;
    case Comparison::CodeDescending:
        sortOn([&](int a, int b) { return rows[size_t(a)].code > rows[size_t(b)].code; });
        break;
    // None still sorts: by title under the system locale's rules, where Title compares the bytes
    // with compareBytes. The keys are indexed by row in m_rows, like the values in order.
    case Comparison::None: {
        // One sort key per row instead of a collator call per comparison.
        const QCollator collator(QLocale::system());
        std::vector<QCollatorSortKey> keys;
        keys.reserve(rows.size());
        for (const SoftwareRow& r : rows)
            keys.push_back(collator.sortKey(fromAnsi(r.titleText())));
        sortOn([&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        break;
    }
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Where each row of m_rows is shown after the sort.
    std::vector<int> newPosition(m_rows.size());
    // Inverts order: {2, 0, 1} gives newPosition {1, 2, 0}, as row 2 is now shown first.
    for (size_t pos = 0; pos < order.size(); ++pos)
        newPosition[size_t(order[pos])] = int(pos);
    // Collected after layoutAboutToBeChanged, because views may create persistent indexes in
    // answer to that signal.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // Goes from the old position through the old m_order to the row, then to its new position.
    // This keeps selection and current item on the same title, and m_order must not be replaced
    // before it is done.
    for (const QModelIndex& idx : before)
        after.append(index(newPosition[size_t(m_order[size_t(idx.row())])], idx.column()));
    m_order = std::move(order);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QByteArray SoftwareListModel::sizeTextAt(int row) const
{
    return sizeText(rowAt(row).size, m_sep);
}

int SoftwareListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int SoftwareListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SoftwareListModel::data(const QModelIndex& index, int role) const
{
    // Also turns away indexes of another model and positions out of range, so rowAt gets a row
    // that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SoftwareRow& r = rowAt(index.row());
    switch (role) {
    // No tooltip of a row's own: the list's hint is the chosen title.
    case Qt::DisplayRole:
        switch (index.column()) {
        case Title:
            return fromAnsi(r.titleText());
        case Size:
            return QString::fromLatin1(sizeText(r.size, m_sep));
        case CDName:
            return fromAnsi(r.cdNameText());
        case Code:
            return QString::number(r.code);
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == Title)
            return m_softwareIcon;
        break;
    case Qt::FontRole:
        if (markAt(index.row()) == Mark::OnCD)
            return m_onCDFont;
        break;
    case Qt::ForegroundRole:
        if (markAt(index.row()) == Mark::TooLarge)
            return m_tooLargeBrush;
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == Size)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    }
    return {};
}

QVariant SoftwareListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        // Indexed by section, so the captions must stay in the order of the column enumerators;
        // the range check above guards the array.
        static const char* const captions[] = {"Title", "Size", "CD Name", "Code"};
        return QString::fromLatin1(captions[section]);
    }
    if (role == Qt::TextAlignmentRole && section == Size)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags SoftwareListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList SoftwareListModel::mimeTypes() const
{
    return {QString::fromLatin1(kTitleRowsMimeType)};
}

std::vector<CDRow> SoftwareListModel::titleRows(const QModelIndexList& indexes) const
{
    // A selected row arrives as one index per column, so four cells of row 4 must yield one title.
    // Sorting the positions gives list order, whatever order the selection was made in.
    std::vector<int> positions;
    for (const QModelIndex& idx : indexes) {
        if (idx.isValid() && idx.model() == this)
            positions.push_back(idx.row());
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<CDRow> out;
    out.reserve(positions.size());
    for (int pos : positions) {
        const SoftwareRow& r = rowAt(pos);
        // The byte arrays are copies, so the result survives a later fill. The code carries an "S"
        // prefix: 120 becomes "S120".
        out.push_back(CDRow{r.titleText().toByteArray(), sizeTextAt(pos), r.cdNameText().toByteArray(),
                            QByteArray("S") + QByteArray::number(r.code)});
    }
    return out;
}

QMimeData* SoftwareListModel::mimeData(const QModelIndexList& indexes) const
{
    // The caller takes over the returned object. The name passed along tells the receiver which
    // list the rows came from.
    return packTitleRows(QStringLiteral("lvMain"), titleRows(indexes));
}

Qt::DropActions SoftwareListModel::supportedDragActions() const
{
    // Copy only, so a drop does not ask this list to remove the dragged rows.
    return Qt::CopyAction;
}

} // namespace lorvo
