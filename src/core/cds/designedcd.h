#pragma once
// A designed CD: its flat list of titles (kept sorted by the comparison in
// force), its tree, and its capacity, label and file name.
#include "core/cds/cdcolumns.h"
#include "core/cds/cdtree.h"
#include "core/text/ordering.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace lorvo {

struct CDRow {
    QByteArray title;
    QByteArray sizeText; // as shown, in the user's number format
    QByteArray cdName;
    QByteArray id; // "S<code>" or "M<code>" (titleid.h), as read or made
    int image() const { return imageForId(id); }
    bool operator==(const CDRow&) const = default;
};

enum class ViewMode { List, Tree };

struct DesignedCD {
    // Changed through the functions below (and the edit rules), which tell
    // rowsObserver (when set) of every change; tree changes go to the tree's own.
    std::vector<CDRow> rows;
    CDRowsObserver* rowsObserver = nullptr;
    Comparison comparison = Comparison::None;
    CDTree tree;
    qint32 cdCapacity = 0;
    QByteArray cdLabel;
    QString cdFileName;
};

// An amount of a CD's sizes in units, or why there is none.
struct SizeAmount {
    enum Status { Ok, NotANumber, OutOfRange } status = Ok;
    qint64 units = 0;
    // The size text at fault: the first one that is not a number, else (out of
    // range) the one whose addition overflowed; empty when the sum fitted but
    // the capacity minus it did not.
    QByteArray badText;
    bool ok() const { return status == Ok; }
    std::optional<qint64> value() const { return ok() ? std::optional<qint64>(units) : std::nullopt; }
    // "'<text>' is not a valid number" (as a sort by size reports it), or
    // "The total size of the CD is out of range".
    QString message() const;
};

// The exact sum of the rows' sizes. A text that is not a number in the format
// of sep wins over an overflow met before it.
SizeAmount SumSizes(const std::vector<CDRow>& rows, char sep);
// Capacity (units) minus SumSizes.
SizeAmount FreeSpace(const std::vector<CDRow>& rows, qint64 capacityUnits, char sep);
// The first row whose ID names the same title as id (sameId), -1 for none.
bool IsOnCD(const std::vector<CDRow>& rows, QByteArrayView id);
int FindRowByID(const std::vector<CDRow>& rows, QByteArrayView id);

// A CD's rows while they are sorted: a numeric order's numbers are read from
// the rows up front (numbers[i] for rows[i]), so a bad text fails before
// anything moves.
struct CDSortRows {
    const std::vector<CDRow>& rows;
    std::vector<qint64> numbers;
};

// The orders of a CD's list of titles: the header of Title, Size and CD Name
// chooses its own; Code keeps the order in force (two buttons sort by code).
inline constexpr OrderTable<Comparison, CDSortRows, 6> kCDOrders = {{
    {Comparison::None, -1, KeyOrder::Collation,
     [](const CDSortRows& r, int i) { return QByteArrayView(r.rows[size_t(i)].title); }},
    {Comparison::Title, CDColumns::Title, KeyOrder::Bytes,
     [](const CDSortRows& r, int i) { return QByteArrayView(r.rows[size_t(i)].title); }},
    {Comparison::Size, CDColumns::Size, KeyOrder::Ascending, nullptr,
     [](const CDSortRows& r, int i) { return r.numbers[size_t(i)]; }},
    {Comparison::CDName, CDColumns::CDName, KeyOrder::Bytes,
     [](const CDSortRows& r, int i) { return QByteArrayView(r.rows[size_t(i)].cdName); }},
    {Comparison::CodeAscending, -1, KeyOrder::Ascending, nullptr,
     [](const CDSortRows& r, int i) { return r.numbers[size_t(i)]; }},
    {Comparison::CodeDescending, -1, KeyOrder::Descending, nullptr,
     [](const CDSortRows& r, int i) { return r.numbers[size_t(i)]; }},
}};

// Three-way comparison of two rows. Throws ConversionError for Size when a
// size text is not a number.
int compareRows(const CDRow& a, const CDRow& b, Comparison cmp, char sep);

// Makes cmp the comparison in force and sorts the rows (stable). On a size text
// that is not a number nothing changes and the error text is returned.
std::optional<QString> sortRows(DesignedCD& cd, Comparison cmp, char sep);
// Inserts the row at its place by the comparison in force (after the last row
// that does not compare greater); returns its index. When the comparison cannot
// be made (a size text that is not a number) the row is appended at the end.
int insertRow(DesignedCD& cd, CDRow row, char sep);

// Replaces every row at once, placed by the comparison in force (one reset for
// the observer). When the comparison cannot be made the rows keep their order.
void replaceRows(DesignedCD& cd, std::vector<CDRow> rows, char sep);
// Removes the rows at the given indexes (ascending or not, repeats and
// indexes out of range ignored), one run of neighbours at a time.
void eraseRows(DesignedCD& cd, std::vector<int> rowIndexes);

// New: empties the CD (rows, tree reset to a root carrying defaultLabel),
// label := defaultLabel, file name empty. Capacity and comparison stay.
void clearCD(DesignedCD& cd, const QByteArray& defaultLabel);

} // namespace lorvo
