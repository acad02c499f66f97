#include "core/cds/designedcd.h"

#include "core/text/codec.h"
#include "core/text/numbers.h"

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

// The code of a row: its ID without the kind letter.
qint64 codeOf(const CDRow& row)
{
    QByteArrayView digits = row.id;
    if (!digits.isEmpty() &&
        ((digits.at(0) >= 'A' && digits.at(0) <= 'Z') || (digits.at(0) >= 'a' && digits.at(0) <= 'z')))
        digits = digits.sliced(1);
    bool ok = false;
    const qint64 v = digits.toByteArray().toLongLong(&ok);
    if (!ok)
        throw notANumber(row.id);
    return v;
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

bool isNumeric(Comparison cmp)
{
    return cmp == Comparison::Size || cmp == Comparison::CodeAscending || cmp == Comparison::CodeDescending;
}

int compareKeys(qint64 a, qint64 b, Comparison cmp)
{
    return cmp == Comparison::CodeDescending ? -compareNumbers(a, b) : compareNumbers(a, b);
}

} // namespace

std::optional<qint64> FreeSpace(const std::vector<CDRow>& rows, qint64 capacityUnits, char sep)
{
    qint64 total = 0;
    for (const CDRow& r : rows) {
        const std::optional<qint64> size = parseDecimal(r.sizeText, sep);
        if (!size || __builtin_add_overflow(total, *size, &total))
            return std::nullopt;
    }
    qint64 free = 0;
    if (__builtin_sub_overflow(capacityUnits, total, &free))
        return std::nullopt;
    return free;
}

bool IsOnCD(const std::vector<CDRow>& rows, QByteArrayView id)
{
    return FindRowByID(rows, id) >= 0;
}

int FindRowByID(const std::vector<CDRow>& rows, QByteArrayView id)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id)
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

std::optional<QString> sortRows(DesignedCD& cd, Comparison cmp, char sep)
{
    std::vector<size_t> order(cd.rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    if (isNumeric(cmp)) {
        std::vector<qint64> keys;
        try {
            keys = numericKeys(cd.rows, cmp, sep);
        } catch (const ConversionError& e) {
            return e.message();
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t x, size_t y) { return compareKeys(keys[x], keys[y], cmp) < 0; });
    } else {
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t x, size_t y) { return compareRows(cd.rows[x], cd.rows[y], cmp, sep) < 0; });
    }
    std::vector<CDRow> sorted;
    sorted.reserve(cd.rows.size());
    for (size_t i : order)
        sorted.push_back(std::move(cd.rows[i]));
    cd.rows = std::move(sorted);
    cd.comparison = cmp;
    return std::nullopt;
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
    cd.rows.insert(cd.rows.begin() + qsizetype(pos), std::move(row));
    return int(pos);
}

void clearCD(DesignedCD& cd, const QByteArray& defaultLabel)
{
    cd.rows.clear();
    cd.tree.ResetTree(defaultLabel);
    cd.cdLabel = defaultLabel;
    cd.cdFileName.clear();
}

} // namespace lorvo
