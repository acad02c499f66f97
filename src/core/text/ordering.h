#pragma once
// How every title list is put in order. Each list names its orders in one
// table beside its columns (ListOrder): the header that chooses an order and
// the key it sorts by. ListSorter does every sort, stably, on compact keys:
// one radix sort for texts (their bytes, or their ranks in the collation of
// the C locale), one for numbers, and the locale's collator for any other
// locale.
#include "platform/largememory.h"

#include <QByteArrayView>
#include <QLocale>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace lorvo {

// The order chosen for a sortable list. None: no comparison chosen yet, the
// list is ordered by title in the user's locale collation.
enum class Comparison { None, Title, Size, CDName, CodeAscending, CodeDescending };

// How the keys of an order compare: texts in the user's locale collation
// (QCollator of the system locale over the Windows-1252 decoded text) or as
// unsigned bytes (compareBytes); numbers ascending or descending.
enum class KeyOrder { Collation, Bytes, Ascending, Descending };

// Three-way comparison of two 8-bit titles in the user's locale collation.
int collateTitles(QByteArrayView a, QByteArrayView b);

// One order of a list over its rows: the comparison that names it, the
// column whose header click chooses it (-1: no header does), how its keys
// compare and the key of item `item` of the rows: its text for Collation and
// Bytes, its number for Ascending and Descending.
template <typename Order, typename Rows> struct ListOrder {
    Order order;
    int column;
    KeyOrder how;
    QByteArrayView (*text)(const Rows& rows, int item) = nullptr;
    qint64 (*number)(const Rows& rows, int item) = nullptr;
};

template <typename Order, typename Rows, std::size_t N> using OrderTable = std::array<ListOrder<Order, Rows>, N>;

// The order a click on a column's header chooses; a column that chooses none
// keeps the order in force.
template <typename Order, typename Rows, std::size_t N>
constexpr Order orderForColumn(const OrderTable<Order, Rows, N>& table, int column, Order inForce)
{
    for (const ListOrder<Order, Rows>& o : table) {
        if (column >= 0 && o.column == column)
            return o.order;
    }
    return inForce;
}

// The columns whose header chooses an order, in table order, each once.
template <typename Order, typename Rows, std::size_t N>
std::vector<int> orderColumns(const OrderTable<Order, Rows, N>& table)
{
    std::vector<int> columns;
    for (const ListOrder<Order, Rows>& o : table) {
        if (o.column >= 0 && std::find(columns.begin(), columns.end(), o.column) == columns.end())
            columns.push_back(o.column);
    }
    return columns;
}

// The table's entry for an order (the first entry when it has none).
template <typename Order, typename Rows, std::size_t N>
constexpr const ListOrder<Order, Rows>& orderEntry(const OrderTable<Order, Rows, N>& table, Order order)
{
    for (const ListOrder<Order, Rows>& o : table) {
        if (o.order == order)
            return o;
    }
    return table[0];
}

// Stable sorts for lists of any length. `order` holds the items 0..n-1 (row
// numbers), each once, in their current order; afterwards it holds them
// sorted, and items whose keys are equal keep their current relative order:
// exactly what std::stable_sort gives with the plain comparison. Each item's
// key is read once, in item order. A sorter keeps its working memory from
// one sort to the next.
class ListSorter {
public:
    using TextOf = std::function<QByteArrayView(int item)>;
    using NumberOf = std::function<qint64(int item)>;

    // By text: `how` is Bytes or Collation (in `locale`'s collation).
    void sortTexts(std::span<int> order, const TextOf& textOf, KeyOrder how = KeyOrder::Bytes,
                   const QLocale& locale = QLocale::system());
    void sortNumbers(std::span<int> order, const NumberOf& numberOf, bool descending = false);

    // By one order of a list's table.
    template <typename Order, typename Rows>
    void sort(std::span<int> order, const Rows& rows, const ListOrder<Order, Rows>& by,
              const QLocale& locale = QLocale::system())
    {
        if (by.number)
            sortNumbers(
                order, [&](int item) { return by.number(rows, item); }, by.how == KeyOrder::Descending);
        else
            sortTexts(
                order, [&](int item) { return by.text(rows, item); }, by.how, locale);
    }

    // Parts of a long list that threads sort side by side, at most.
    static constexpr int kMaxParts = 16;

    // One text being sorted (working memory only).
    struct TextItem {
        quint64 key[2];   // two windows of eight ranked bytes
        qsizetype offset; // of the ranked text in the pool
        qint32 length;
        qint32 index;
    };
    // One number being sorted (working memory only).
    struct NumberItem {
        quint64 key;
        qint32 index;
        qint32 unused;
    };

private:
    // Large pages where the system has them: the items are written and moved
    // in random order, which costs a page walk per item on small pages.
    LargeArray<quint32> m_positions; // item -> position in the order the sort started from
    LargeArray<TextItem> m_texts;
    LargeArray<TextItem> m_textScratch;
    LargeArray<NumberItem> m_numbers;
    LargeArray<NumberItem> m_numberScratch;
    std::vector<quint32> m_counts;
    // The texts being sorted, each byte replaced by its rank: one pool per part.
    std::array<std::vector<uchar>, kMaxParts> m_pools;
};

} // namespace lorvo
