#pragma once
// The rows of one software-list fill in a compact form: 16 bytes of numbers
// per row plus the title and CD name bytes packed one after the other in
// large blocks. A million rows of typical titles take about 50 MB instead of
// the 104 MB of fixed-size copies, and a refill reuses the memory of the
// previous one instead of faulting in fresh pages.
#include "platform/largememory.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace lorvo {

// One row as the list reads it. The texts point into the rows' own storage
// and stay valid until the rows are cleared or destroyed.
struct SoftwareRow {
    qint32 code = 0;
    qint64 size = 0;
    QByteArrayView title;
    QByteArrayView cdName;
};

class SoftwareRows {
public:
    // The most rows one fill holds: a list model counts its rows in an int.
    static constexpr qsizetype kMaxRows = 0x7FFFFFFF;

    SoftwareRows();
    ~SoftwareRows();
    SoftwareRows(SoftwareRows&&) noexcept;
    SoftwareRows& operator=(SoftwareRows&&) noexcept;

    qsizetype size() const { return qsizetype(m_count); }
    bool empty() const { return m_count == 0; }

    SoftwareRow operator[](qsizetype i) const { return {code(i), sizeOf(i), title(i), cdName(i)}; }
    qint32 code(qsizetype i) const { return m_entries[size_t(i)].code; }
    // The row's Size: one load, cheap enough to read for every row of a long list.
    qint64 sizeOf(qsizetype i) const { return m_entries[size_t(i)].size; }
    QByteArrayView title(qsizetype i) const
    {
        const uchar* t = text(i);
        return {reinterpret_cast<const char*>(t + 1), t[0]};
    }
    QByteArrayView cdName(qsizetype i) const
    {
        const uchar* t = text(i);
        t += 1 + t[0];
        return {reinterpret_cast<const char*>(t + 1), t[0]};
    }

    // Empties the rows; the memory stays for the next fill.
    void clear();
    // Room for `rows` rows (up to 8 Mi) without moving the numbers; the texts
    // never move.
    void reserve(qsizetype rows);
    // Appends one row; texts longer than 255 bytes are cut. Returns false, and
    // appends nothing, once the rows are full (kMaxRows rows or 4 GiB of text).
    bool append(qint32 code, qint64 size, QByteArrayView title, QByteArrayView cdName);
    // The same from a record's Title and CDName string slots, each of which
    // must be readable whole (76 and 12 bytes); lengths beyond a slot are cut.
    bool appendSlots(qint32 code, qint64 size, const char* titleSlot, const char* cdNameSlot);

    // A fill by several threads at once, one range of a record file each.
    // Each range writes its rows from the entry of its first record on (there
    // is room for every record) and its texts into blocks of its own, so the
    // ranges share nothing but the hand-out of blocks; finishRanges then
    // closes the gaps between the ranges' rows, in file order.
    class RangeWriter;
    // Prepares a fill of up to `records` more rows; false when the rows cannot
    // take that many without moving (fill one row at a time then).
    bool beginRanges(qsizetype records);
    // The writer of the range whose first record is record `firstRecord`.
    RangeWriter rangeWriter(qsizetype firstRecord);
    // Keeps the rows of `writers` (the ranges from the first on, in file order).
    void finishRanges(std::span<const RangeWriter> writers);

private:
    struct Entry {
        qint64 size;
        qint32 code;
        quint32 text; // block number << kBlockBits | offset in the block
    };
    static constexpr int kBlockBits = 21; // 2 MiB text blocks, one large page each
    static constexpr quint32 kBlockBytes = quint32(1) << kBlockBits;
    static constexpr size_t kMaxBlocks = size_t(1) << (32 - kBlockBits);

    // Where the next row's texts go, `bytes` long at most (nullptr: full).
    uchar* reserveText(quint32 bytes)
    {
        if (m_count < m_entries.capacity() && m_used + bytes <= kBlockBytes && !m_blocks.empty())
            return m_blocks[m_block].data() + m_used;
        return reserveTextSlowly(bytes);
    }
    uchar* reserveTextSlowly(quint32 bytes);
    // Copies the two slots to `t` as a row's texts; returns the bytes they take.
    static quint32 writeSlots(uchar* t, const char* titleSlot, const char* cdNameSlot);
    // The next block no range has written yet (nullptr: none is left).
    uchar* takeBlock(quint32& index);

    const uchar* text(qsizetype i) const
    {
        const quint32 at = m_entries[size_t(i)].text;
        return m_blocks[at >> kBlockBits].data() + (at & (kBlockBytes - 1));
    }

    LargeArray<Entry> m_entries;
    size_t m_count = 0;
    // Per row: title length, title bytes, CD name length, CD name bytes, as
    // the record's slots begin. A row never straddles two blocks; blocks stay
    // allocated across fills.
    std::vector<LargeArray<uchar>> m_blocks;
    size_t m_block = 0; // block being written
    quint32 m_used = 0; // bytes used in it
    // The hand-out of blocks during a fill by ranges.
    std::unique_ptr<std::mutex> m_blockMutex = std::make_unique<std::mutex>();
    size_t m_nextBlock = 0;
};

class SoftwareRows::RangeWriter {
public:
    // As SoftwareRows::appendSlots; false once no block is left.
    bool appendSlots(qint32 code, qint64 size, const char* titleSlot, const char* cdNameSlot)
    {
        if (m_used + kSlotBytes > kBlockBytes && !(m_block = m_rows->takeBlock(m_blockIndex)))
            return false;
        if (m_block != m_current) {
            m_current = m_block;
            m_used = 0;
        }
        const quint32 at = m_used;
        m_used += writeSlots(m_block + at, titleSlot, cdNameSlot);
        m_rows->m_entries[m_first + m_count++] = Entry{size, code, quint32(m_blockIndex << kBlockBits) | at};
        return true;
    }
    // Goes on writing texts where `earlier`, a writer done with its range,
    // stopped: a thread that takes several ranges fills its blocks instead
    // of leaving one partly used per range.
    void continueBlockOf(RangeWriter& earlier)
    {
        m_block = std::exchange(earlier.m_block, nullptr);
        m_current = std::exchange(earlier.m_current, nullptr);
        m_blockIndex = earlier.m_blockIndex;
        m_used = std::exchange(earlier.m_used, kBlockBytes);
    }

private:
    friend class SoftwareRows;
    static constexpr quint32 kSlotBytes = 76 + 12; // a Title and a CDName slot
    RangeWriter(SoftwareRows* rows, size_t first) : m_rows(rows), m_first(first) {}
    SoftwareRows* m_rows;
    size_t m_first;     // entry of the range's first record
    size_t m_count = 0; // rows written
    uchar* m_block = nullptr;
    uchar* m_current = nullptr;
    quint32 m_blockIndex = 0;
    quint32 m_used = kBlockBytes; // no block yet
};

} // namespace lorvo
