#pragma once
// The software list: the compact rows of one category fill, shown in four
// columns. Texts are made only when a row is painted, so a fill of 100 000
// rows costs one read of Main.scl and one model reset, and a sort reorders
// row numbers by compact keys without touching the rows.
#include "core/catalogue/catalogue.h"
#include "core/cds/designedcd.h"
#include "core/text/ordering.h"
#include "core/text/scanthreads.h"
#include "models/titlecolumns.h"
#include "models/titlerowsmodel.h"
#include "platform/largememory.h"

#include <QBrush>
#include <QFont>
#include <QIcon>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace lorvo {

// The rows of one category with no filter, read on a thread of its own while
// the window that shows them is still being built; the list's first fill of
// that category takes them instead of reading Main.scl itself, and reads the
// part not yet read beside that thread rather than wait for it.
class EarlyFill {
public:
    EarlyFill(const Catalogue& catalogue, qint32 categoryId);
    // Waits for the thread.
    ~EarlyFill();
    EarlyFill(const EarlyFill&) = delete;
    EarlyFill& operator=(const EarlyFill&) = delete;

    qint32 categoryId() const { return m_categoryId; }
    // The rows read, and the FileError that cut them short, if one did.
    struct Rows {
        SoftwareRows rows;
        std::exception_ptr failure;
    };
    // The rows; once only.
    Rows take();

private:
    qint32 m_categoryId;
    JoinablePass m_pass;
    std::future<Rows> m_rows;
};

class SoftwareListModel : public TitleRowsModel, public TitleColumns {
    Q_OBJECT
public:
    // The orders of the list: the header of Title, Size and CD Name chooses
    // its own; Code keeps the order in force (two buttons sort by code).
    static constexpr OrderTable<Comparison, SoftwareRows, 6> kOrders = {{
        {Comparison::None, -1, KeyOrder::Collation, [](const SoftwareRows& r, int i) { return r.title(i); }},
        {Comparison::Title, Title, KeyOrder::Bytes, [](const SoftwareRows& r, int i) { return r.title(i); }},
        // The size text denotes the record's size exactly, so its number is the size itself.
        {Comparison::Size, Size, KeyOrder::Ascending, nullptr,
         [](const SoftwareRows& r, int i) { return r.sizeOf(i); }},
        {Comparison::CDName, CDName, KeyOrder::Bytes, [](const SoftwareRows& r, int i) { return r.cdName(i); }},
        {Comparison::CodeAscending, -1, KeyOrder::Ascending, nullptr,
         [](const SoftwareRows& r, int i) { return qint64(r.code(i)); }},
        {Comparison::CodeDescending, -1, KeyOrder::Descending, nullptr,
         [](const SoftwareRows& r, int i) { return qint64(r.code(i)); }},
    }};

    explicit SoftwareListModel(char decimalSeparator, QObject* parent = nullptr);

    // Rebuilds the rows in file order from Main.scl (one model reset). On a
    // read failure the rows read so far stay and FileError is rethrown after
    // the reset.
    void fill(const Catalogue& catalogue, qint32 categoryId, QByteArrayView filter, bool fromStart);
    void clear();
    // The next fill takes the early fill's rows if it lists the same
    // category with no filter, and drops them otherwise.
    void expectFill(std::unique_ptr<EarlyFill> early) { m_early = std::move(early); }

    // Sorts by cmp (None: title order in the user's locale collation); rows
    // that compare equal keep their order. Selections follow their rows.
    void sortBy(Comparison cmp);

    // The row shown at a position (display order).
    SoftwareRow rowAt(int row) const { return m_rows[rowIndex(row)]; }
    // The Size of the row shown at a position: one load, for per-row marks.
    qint64 sizeAt(int row) const { return m_rows.sizeOf(rowIndex(row)); }
    QByteArray sizeTextAt(int row) const;
    char decimalSeparator() const { return m_sep; }

    // What the current designed CD makes of each row: a title already on it
    // is drawn in italics, one larger than its free space (units) in grey.
    // Nothing is read; the rows are only told to repaint. No free space
    // (it cannot be computed) greys nothing.
    void setFitMarks(std::optional<qint64> freeUnits, std::vector<qint32> codesOnCD);
    enum class Mark { None, OnCD, TooLarge };
    // The grey of a title too large for the free space.
    static inline const QColor kTooLargeMark{140, 140, 140};
    Mark markAt(int row) const;
    // What the row's mark means, as its tooltip says it: "already on this
    // CD", "does not fit: needs 12.5 Mb, 3.2 Mb free"; empty for an unmarked row.
    QString markExplanation(int row) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // A CD holds a title with its software ID (TitleId::software).
    CDRow cdRowAt(int row) const override;

    // Until the first sort the rows show in file order.
    qsizetype rowIndex(int row) const { return m_sorted ? m_order[size_t(row)] : row; }

    char m_sep;
    QIcon m_softwareIcon;
    SoftwareRows m_rows; // file order
    // Display position -> index into m_rows, once sorted. Kept from one fill
    // to the next, so that sorting does not take fresh memory each time.
    LargeArray<int> m_order;
    bool m_sorted = false;
    ListSorter m_sorter;
    std::optional<qint64> m_freeUnits;
    std::vector<qint32> m_codesOnCD; // ascending
    std::unique_ptr<EarlyFill> m_early;
    QVariant m_onCDFont;
    QVariant m_tooLargeBrush;
};

} // namespace lorvo
