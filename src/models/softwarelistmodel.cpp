/*
 * Serves one category's titles to item views from rows that stay in file order. fill replaces
 * them, taking a background read handed over beforehand or reading the catalogue itself, and goes
 * back to file order; sortBy rearranges row numbers only. Display positions pass through rowIndex,
 * so cells, marks and drag rows agree on the title meant. Marks are worked out when asked for,
 * from the free space and codes last given to setFitMarks.
 */
#include "models/softwarelistmodel.h"

#include "core/text/codec.h"
#include "core/text/numbers.h"
#include "models/icons.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace lorvo {

// captions() is static, so it can be called here although its class, the second base, is not
// constructed yet.
SoftwareListModel::SoftwareListModel(char decimalSeparator, QObject* parent)
    : TitleRowsModel(captions(), Size, parent), m_sep(decimalSeparator), m_softwareIcon(imageListIcon(Image::Software))
{
    // Only italics is set, so the view's own font (bold or not) stays under it.
    QFont italic;
    italic.setItalic(true);
    m_onCDFont = italic;
    // Light enough to read as a mark, dark enough for 3.2:1 on the list's fixed
    // light background, where (150, 150, 150) gave only 2.8:1.
    m_tooLargeBrush = QBrush(kTooLargeMark);
}

void SoftwareListModel::setFitMarks(std::optional<qint64> freeUnits, std::vector<qint32> codesOnCD)
{
    // Sorted for the binary search in markAt, and without repeats, so that the same codes given in
    // another order compare equal below and cause no repaint.
    std::sort(codesOnCD.begin(), codesOnCD.end());
    codesOnCD.erase(std::unique(codesOnCD.begin(), codesOnCD.end()), codesOnCD.end());
    if (freeUnits == m_freeUnits && codesOnCD == m_codesOnCD)
        return;
    m_freeUnits = freeUnits;
    m_codesOnCD = std::move(codesOnCD);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1),
                         {Qt::ForegroundRole, Qt::FontRole, Qt::ToolTipRole});
}

SoftwareListModel::Mark SoftwareListModel::markAt(int row) const
{
    const qsizetype r = rowIndex(row);
    // Tested before the size: a title on the CD that also exceeds the free space counts as OnCD. A
    // title of exactly the free size gets no mark.
    if (!m_codesOnCD.empty() && std::binary_search(m_codesOnCD.begin(), m_codesOnCD.end(), m_rows.code(r)))
        return Mark::OnCD;
    if (m_freeUnits && m_rows.sizeOf(r) > *m_freeUnits)
        return Mark::TooLarge;
    return Mark::None;
}

QString SoftwareListModel::markExplanation(int row) const
{
    switch (markAt(row)) {
    case Mark::OnCD:
        return QStringLiteral("already on this CD");
    case Mark::TooLarge: {
        // markAt answers TooLarge only when m_freeUnits holds a value, so it is read here without
        // a test. It may be negative: -5 units are told as 5 over capacity.
        const qint64 free = *m_freeUnits;
        const QString room =
            free >= 0 ? QStringLiteral("%1 Mb free").arg(QString::fromLatin1(decimalText(free, m_sep)))
                      : QStringLiteral("over capacity by %1 Mb").arg(QString::fromLatin1(decimalText(-free, m_sep)));
        return QStringLiteral("does not fit: needs %1 Mb, %2")
            .arg(QString::fromLatin1(decimalText(sizeAt(row), m_sep)), room);
    }
    case Mark::None:
        break;
    }
    return {};
}

// The thread works on its own copy of catalogue but reaches m_pass through this, so m_pass must
// stay declared before m_rows: it has to exist before the thread starts.
EarlyFill::EarlyFill(const Catalogue& catalogue, qint32 categoryId)
    : m_categoryId(categoryId), m_rows(std::async(std::launch::async, [this, catalogue, categoryId] {
          // take() waits for this, whether the pass ran, failed or threw.
          struct Finish {
              JoinablePass& pass;
              ~Finish() { pass.finish(); }
          } finish{m_pass};
          Rows read;
          try {
              catalogue.filterSoftware(categoryId, {}, false, read.rows, &m_pass);
          } catch (const FileError&) {
              // Kept beside the rows, so that those read before the failure still reach the list.
              // Other exceptions travel in the future and come out of get().
              read.failure = std::current_exception();
          }
          return read;
      }))
{
}

EarlyFill::~EarlyFill()
{
    // get() in take() leaves the future invalid, and waiting on an invalid one is undefined.
    if (m_rows.valid())
        m_rows.wait();
}

EarlyFill::Rows EarlyFill::take()
{
    // Joining comes first, so that this thread helps with the rest of the pass before get() blocks
    // for the result.
    m_pass.join();
    return m_rows.get();
}

void SoftwareListModel::fill(const Catalogue& catalogue, qint32 categoryId, QByteArrayView filter, bool fromStart)
{
    // An early fill stands for what it read only: its category, no filter
    // (which lists every title, from the start or not).
    std::optional<EarlyFill::Rows> early;
    // The exchange empties m_early whether it matches or not, so an early fill serves the next
    // fill at most. One that does not match is destroyed at the end of this statement, which waits
    // for its thread. take() runs before the reset begins, so an exception from it leaves the rows
    // as they were.
    if (const std::unique_ptr<EarlyFill> e = std::exchange(m_early, nullptr);
        e && e->categoryId() == categoryId && filter.isEmpty())
        early = e->take();
    beginResetModel();
    m_rows.clear();
    m_sorted = false;
    std::exception_ptr failure;
    if (early) {
        m_rows = std::move(early->rows);
        failure = early->failure;
    } else {
        try {
            catalogue.filterSoftware(categoryId, filter, fromStart, m_rows);
        } catch (const FileError&) {
            failure = std::current_exception();
        }
    }
    endResetModel();
    // Thrown only now, so that the views have left the reset and show the rows that were read.
    if (failure)
        std::rethrow_exception(failure);
}

void SoftwareListModel::clear()
{
    m_early.reset();
    beginResetModel();
    m_rows.clear();
    m_sorted = false;
    endResetModel();
}

void SoftwareListModel::sortBy(Comparison cmp)
{
    const size_t n = size_t(m_rows.size());
    // Must come before m_order is touched: it finds the items through the order still shown.
    beginReorder([this](int row) { return rowIndex(row); });
    if (!m_sorted) {
        if (m_order.capacity() < n)
            m_order = LargeArray<int>(n);
        // Only the first sort after a fill starts from file order. Later ones start from the order
        // shown, so sorting by CDName and then by Title leaves equal titles in CD name order.
        std::iota(m_order.data(), m_order.data() + n, 0);
        m_sorted = true;
    }
    // m_order may be longer than the list after a larger fill; only its first n entries count.
    const std::span<int> order(m_order.data(), n);
    m_sorter.sort(order, m_rows, orderEntry(kOrders, cmp));
    endReorder(order);
}

QByteArray SoftwareListModel::sizeTextAt(int row) const
{
    return sizeText(rowAt(row).size, m_sep);
}

QModelIndex SoftwareListModel::index(int row, int column, const QModelIndex& parent) const
{
    // The view asks for every row's index when it lays the list out: no
    // virtual calls here.
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

int SoftwareListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool SoftwareListModel::hasChildren(const QModelIndex& parent) const
{
    // Asked for every row at each layout of the view.
    return !parent.isValid() && !m_rows.empty();
}

QVariant SoftwareListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SoftwareRow r = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Title:
            return fromAnsi(r.title);
        case Size:
            return QString::fromLatin1(sizeText(r.size, m_sep));
        case CDName:
            return fromAnsi(r.cdName);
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
    case Qt::ToolTipRole:
        // Only a marked row has a tooltip of its own; the list's hint is the chosen title.
        if (const QString why = markExplanation(index.row()); !why.isEmpty())
            return why;
        break;
    case Qt::TextAlignmentRole:
        // Both base classes have an alignment(), so the call has to name one.
        return TitleRowsModel::alignment(index.column());
    }
    return {};
}

CDRow SoftwareListModel::cdRowAt(int row) const
{
    // The size goes along as the text the Size column shows, with the same decimal separator.
    const SoftwareRow r = rowAt(row);
    return CDRow{r.title.toByteArray(), sizeText(r.size, m_sep), r.cdName.toByteArray(),
                 TitleId::software(r.code).text()};
}

} // namespace lorvo
