#pragma once
#include <QByteArrayView>
#include <functional>
#include <span>

namespace lorvo {

// The order chosen for a sortable list. None: no comparison chosen yet, the
// list is ordered by title in the user's locale collation.
enum class Comparison { None, Title, Size, CDName, CodeAscending, CodeDescending };

// The comparison a click on a list's column header chooses. The software list
// and the CD lists share their column order: Title, Size, CD Name, Code; any
// other column ("Code") keeps the comparison in force.
constexpr Comparison comparisonForColumn(int column, Comparison inForce)
{
    switch (column) {
    case 0:
        return Comparison::Title;
    case 1:
        return Comparison::Size;
    case 2:
        return Comparison::CDName;
    default:
        return inForce;
    }
}

// Three-way comparison of two 8-bit titles in the user's locale collation
// (QCollator of the system locale over the Windows-1252 decoded text).
int collateTitles(QByteArrayView a, QByteArrayView b);

// Stable sorts for long lists. `order` holds the items 0..n-1 (row numbers),
// each once, in their current order; afterwards it holds them sorted, and
// items that compare equal keep their current relative order. The result is
// exactly what std::stable_sort gives with the same comparison, but the work
// is done on a compact array of fixed-size keys sorted by radix passes: close
// to linear in the number of items, and each item's data is read once, in
// item order.

// Ascending by each item's text in byte order (compareBytes).
void stableSortByBytes(std::span<int> order, const std::function<QByteArrayView(int item)>& textOf);

// By each item's number, ascending, or descending when `descending` is set.
void stableSortByNumber(std::span<int> order, const std::function<qint64(int item)>& numberOf, bool descending = false);

} // namespace lorvo
