#pragma once
// The chunked record reader behind every pass over a record file, as a
// template so that a hot loop's per-record work is inlined into it.
#include "core/catalogue/fileerror.h"
#include "core/catalogue/fileread.h"

#include <QIODevice>
#include <QString>
#include <algorithm>
#include <memory>

namespace lorvo {

// Counts one pass for recordScanCount() (scancounter.h).
void noteRecordScan();

// The chunk buffer of a pass. Each thread keeps one from one pass to the next,
// so a pass costs no allocation; a pass started inside another pass's
// callback takes a buffer of its own.
class ChunkBuffer {
public:
    explicit ChunkBuffer(qsizetype bytes)
    {
        if (!t_busy && bytes <= kReadChunkBytes) {
            if (!t_buffer)
                t_buffer = std::make_unique_for_overwrite<char[]>(size_t(kReadChunkBytes));
            m_data = t_buffer.get();
            m_shared = t_busy = true;
        } else {
            m_own = std::make_unique_for_overwrite<char[]>(size_t(bytes));
            m_data = m_own.get();
        }
    }
    ~ChunkBuffer()
    {
        if (m_shared)
            t_busy = false;
    }
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;
    char* data() const { return m_data; }

private:
    inline static thread_local std::unique_ptr<char[]> t_buffer;
    inline static thread_local bool t_busy = false;
    std::unique_ptr<char[]> m_own;
    char* m_data = nullptr;
    bool m_shared = false;
};

// Delivers each whole record of an open device to onRecord until it returns
// false. The chunk is a whole number of records, so a record never straddles
// two reads and nothing is copied per record; a short tail is never delivered.
// When a read fails, the whole records that did arrive are still delivered
// first, as a record-at-a-time reader would have done, and then FileError is
// thrown (unless onRecord already stopped the pass).
template <typename F> void scanRecords(QIODevice& device, const QString& name, int recordSize, F&& onRecord)
{
    noteRecordScan();
    const qsizetype chunk = std::max<qsizetype>(1, kReadChunkBytes / recordSize) * recordSize;
    const ChunkBuffer buffer(chunk);
    for (;;) {
        qsizetype filled = 0;
        bool failed = false;
        while (filled < chunk) {
            const qint64 got = device.read(buffer.data() + filled, chunk - filled);
            if (got <= 0) {
                failed = got < 0;
                break;
            }
            filled += qsizetype(got);
        }
        const char* const end = buffer.data() + (filled - filled % recordSize);
        for (const char* record = buffer.data(); record < end; record += recordSize) {
            if (!onRecord(record))
                return;
        }
        if (failed)
            throw FileError(name, device.errorString(), FileError::Operation::Read);
        if (filled < chunk)
            return;
    }
}

} // namespace lorvo
