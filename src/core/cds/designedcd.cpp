#include "core/cds/designedcd.h"

#include "core/text/codec.h"
#include "core/text/numbers.h"

#include <QtNumeric>
#include <algorithm>
#include <numeric>

namespace lorvo {

namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

int compareNumbers(qint64 a, qint64 b)
{
    return (a > b) - (a < b);
}

ConversionError notANumber(QByteArrayView text)
{
    return ConversionError(QStringLiteral("'%1' is not a valid number").arg(fromAnsi(text)));
}

qint64 sizeOf(const CDRow& row, char sep)
{
    const std::optional<qint64> v = parseDecimal(row.sizeText, sep);
    if (!v)
        throw notANumber(row.sizeText);
    return *v;
}

// The code of a row's ID.
qint64 codeOf(const CDRow& row)
{
    const std::optional<qint32> code = TitleId::read(row.id).code();
    if (!code)
        throw notANumber(row.id);
    return *code;
}

// For the numeric comparisons every key is read once up front, so a sort of a
// long list parses each text once and a bad text fails before anything moves.
std::vector<qint64> numericKeys(const std::vector<CDRow>& rows, Comparison cmp, char sep)
{
    std::vector<qint64> keys;
    keys.reserve(rows.size());
    for (const CDRow& r : rows)
        keys.push_back(cmp == Comparison::Size ? sizeOf(r, sep) : codeOf(r));
    return keys;
}

int compareKeys(qint64 a, qint64 b, Comparison cmp)
{
    return cmp == Comparison::CodeDescending ? -compareNumbers(a, b) : compareNumbers(a, b);
}

} // namespace

QString SizeAmount::message() const
{
    if (status == NotANumber)
        return notANumber(badText).message();
    return QStringLiteral("The total size of the CD is out of range");
}

SizeAmount SumSizes(const std::vector<CDRow>& rows, char sep)
{
    SizeAmount sum;
    for (const CDRow& r : rows) {
        const std::optional<qint64> size = parseDecimal(r.sizeText, sep);
        if (!size) {
            sum.status = SizeAmount::NotANumber;
            sum.badText = r.sizeText;
            return sum;
        }
        if (sum.status == SizeAmount::Ok && qAddOverflow(sum.units, *size, &sum.units)) {
            // Out of range, unless a later text is not a number at all.
            sum.status = SizeAmount::OutOfRange;
            sum.badText = r.sizeText;
        }
    }
    return sum;
}

SizeAmount FreeSpace(const std::vector<CDRow>& rows, qint64 capacityUnits, char sep)
{
    SizeAmount free = SumSizes(rows, sep);
    if (free.ok() && qSubOverflow(capacityUnits, free.units, &free.units))
        free.status = SizeAmount::OutOfRange;
    return free;
}

bool IsOnCD(const std::vector<CDRow>& rows, QByteArrayView id)
{
    return FindRowByID(rows, id) >= 0;
}

int FindRowByID(const std::vector<CDRow>& rows, QByteArrayView id)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (sameId(rows[i].id, id))
            return int(i);
    }
    return -1;
}

int compareRows(const CDRow& a, const CDRow& b, Comparison cmp, char sep)
{
    switch (cmp) {
    case Comparison::Title:
        return compareBytes(a.title, b.title);
    case Comparison::CDName:
        return compareBytes(a.cdName, b.cdName);
    case Comparison::Size:
        return compareNumbers(sizeOf(a, sep), sizeOf(b, sep));
    case Comparison::CodeAscending:
    case Comparison::CodeDescending:
        return compareKeys(codeOf(a), codeOf(b), cmp);
    case Comparison::None:
        break;
    }
    return sign(collateTitles(a.title, b.title));
}

namespace {

// The stable order of rows under cmp: order[k] is the row that goes to place k.
std::optional<QString> sortedOrder(const std::vector<CDRow>& rows, Comparison cmp, char sep, std::vector<int>& order)
{
    order.resize(rows.size());
    std::iota(order.begin(), order.end(), 0);
    const ListOrder<Comparison, CDSortRows>& by = orderEntry(kCDOrders, cmp);
    CDSortRows keyed{rows, {}};
    if (by.number) {
        try {
            keyed.numbers = numericKeys(rows, cmp, sep);
        } catch (const ConversionError& e) {
            return e.message();
        }
    }
    ListSorter().sort(std::span<int>(order), keyed, by);
    return std::nullopt;
}

std::vector<CDRow> takeInOrder(std::vector<CDRow>& rows, const std::vector<int>& order)
{
    std::vector<CDRow> sorted;
    sorted.reserve(rows.size());
    for (int i : order)
        sorted.push_back(std::move(rows[size_t(i)]));
    return sorted;
}

} // namespace

std::optional<QString> sortRows(DesignedCD& cd, Comparison cmp, char sep)
{
    std::vector<int> order;
    if (std::optional<QString> error = sortedOrder(cd.rows, cmp, sep, order))
        return error;
    if (cd.rowsObserver)
        cd.rowsObserver->rowsAboutToBeReordered();
    cd.rows = takeInOrder(cd.rows, order);
    cd.comparison = cmp;
    if (cd.rowsObserver) {
        std::vector<int> newPosition(order.size());
        for (size_t k = 0; k < order.size(); ++k)
            newPosition[size_t(order[k])] = int(k);
        cd.rowsObserver->rowsReordered(newPosition);
    }
    return std::nullopt;
}

void replaceRows(DesignedCD& cd, std::vector<CDRow> rows, char sep)
{
    std::vector<int> order;
    if (!sortedOrder(rows, cd.comparison, sep, order))
        rows = takeInOrder(rows, order);
    if (cd.rowsObserver)
        cd.rowsObserver->rowsAboutToBeReset();
    cd.rows = std::move(rows);
    if (cd.rowsObserver)
        cd.rowsObserver->rowsReset();
}

void eraseRows(DesignedCD& cd, std::vector<int> rowIndexes)
{
    std::sort(rowIndexes.begin(), rowIndexes.end(), std::greater<int>());
    rowIndexes.erase(std::unique(rowIndexes.begin(), rowIndexes.end()), rowIndexes.end());
    std::erase_if(rowIndexes, [&cd](int i) { return i < 0 || size_t(i) >= cd.rows.size(); });
    // From the last run backwards, so the indexes still to come stay valid.
    for (size_t k = 0; k < rowIndexes.size();) {
        const int last = rowIndexes[k];
        int first = last;
        while (++k < rowIndexes.size() && rowIndexes[k] == first - 1)
            --first;
        if (cd.rowsObserver)
            cd.rowsObserver->rowsAboutToBeRemoved(first, last);
        cd.rows.erase(cd.rows.begin() + first, cd.rows.begin() + last + 1);
        if (cd.rowsObserver)
            cd.rowsObserver->rowsRemoved();
    }
}

int insertRow(DesignedCD& cd, CDRow row, char sep)
{
    // The list is kept in order, so the place after the last row that does not
    // compare greater is found by binary search. When the comparison cannot be
    // made (a size text that is not a number) the row still goes onto the CD,
    // at the end, rather than being lost half-added.
    size_t pos = cd.rows.size();
    try {
        auto it = std::upper_bound(cd.rows.begin(), cd.rows.end(), row, [&](const CDRow& value, const CDRow& elem) {
            return compareRows(value, elem, cd.comparison, sep) < 0;
        });
        pos = size_t(it - cd.rows.begin());
    } catch (const ConversionError&) {
        pos = cd.rows.size();
    }
    if (cd.rowsObserver)
        cd.rowsObserver->rowsAboutToBeInserted(int(pos), int(pos));
    cd.rows.insert(cd.rows.begin() + qsizetype(pos), std::move(row));
    if (cd.rowsObserver)
        cd.rowsObserver->rowsInserted();
    return int(pos);
}

void clearCD(DesignedCD& cd, const QByteArray& defaultLabel)
{
    if (cd.rowsObserver)
        cd.rowsObserver->rowsAboutToBeReset();
    cd.rows.clear();
    if (cd.rowsObserver)
        cd.rowsObserver->rowsReset();
    cd.tree.ResetTree(defaultLabel);
    cd.cdLabel = defaultLabel;
    cd.cdFileName.clear();
}

} // namespace lorvo
