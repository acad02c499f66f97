#pragma once
// The chunked record reader behind every pass over a record file, as a
// template so that a hot loop's per-record work is inlined into it.
#include "core/catalogue/fileerror.h"
#include "core/catalogue/fileread.h"
#include "core/text/scanthreads.h"
#include "platform/positionedread.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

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

// The bytes of a chunk: as many whole records as fit in kReadChunkBytes, one at least.
inline qsizetype chunkBytes(int recordSize)
{
    return std::max<qsizetype>(1, kReadChunkBytes / recordSize) * recordSize;
}

// Hands the whole records among the first `filled` bytes of a chunk to
// onRecord, in order; false as soon as it returns false.
template <typename F> bool deliverRecords(const char* chunk, qsizetype filled, int recordSize, F& onRecord)
{
    const char* const end = chunk + (filled - filled % recordSize);
    for (const char* record = chunk; record < end; record += recordSize) {
        if (!onRecord(record))
            return false;
    }
    return true;
}

// Delivers each whole record of an open device to onRecord until it returns
// false. The chunk is a whole number of records, so a record never straddles
// two reads and nothing is copied per record; a short tail is never delivered.
// When a read fails, the whole records that did arrive are still delivered
// first, as a record-at-a-time reader would have done, and then FileError is
// thrown (unless onRecord already stopped the pass).
template <typename F> void scanRecords(QIODevice& device, const QString& name, int recordSize, F&& onRecord)
{
    noteRecordScan();
    const qsizetype chunk = chunkBytes(recordSize);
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
        if (!deliverRecords(buffer.data(), filled, recordSize, onRecord))
            return;
        if (failed)
            throw FileError(name, device.errorString(), FileError::Operation::Read);
        if (filled < chunk)
            return;
    }
}

// ---- one pass on several threads

// Records [first, first + count) of a file.
struct RecordRange {
    qint64 first = 0;
    qint64 count = 0;
};

// A file of `records` records split into ranges for scanRanges: one range when
// the pass is short or runs on one thread, otherwise `perThread` per thread
// (more than one lets a thread that finishes early take another). `threads`
// 0 stands for scanThreads(). Empty for no records.
std::vector<RecordRange> recordRanges(qint64 records, int recordSize, int perThread = 4, int threads = 0);

// How a pass over ranges ended. Ranges after `last` were not delivered (or
// their results must be dropped); `failure` is what ended the pass at `last`,
// if anything did. Range `last` delivered whole records only, up to where its
// handler stopped or its read failed, as one pass in file order would have.
struct RangesEnd {
    int last = -1;
    std::exception_ptr failure;
    // How many ranges, from the first, have results to keep.
    int kept() const { return last + 1; }
};

// Reads the ranges of an open file on the scan threads, each in chunks of
// whole records at its own offsets into the thread's chunk buffer. A chunk
// that stays in the processor's cache costs a copy at memory speed, where a
// mapped view of the file would cost a fault per page at its first touch (on
// virtual machines several times the whole read).
// onRecordOf(r) makes the record handler of range r, called for each record of
// the range in file order; it returns false to end the whole pass there, as in
// scanRecords. A read failure, or a file shorter than the ranges say (cut
// while being read), ends the pass in the range where it happened with a
// FileError, after the whole records that did arrive; whatever the handlers of
// the ranges up to it kept is what one pass in file order would have kept. The
// handlers of different ranges run at the same time. With `joinable`, the
// ranges run on the calling thread and on the threads that join it instead.
template <typename MakeHandler>
RangesEnd scanRanges(QFile& file, const QString& name, int recordSize, const std::vector<RecordRange>& ranges,
                     MakeHandler&& onRecordOf, JoinablePass* joinable = nullptr)
{
    noteRecordScan();
    const int count = int(ranges.size());
    std::atomic<int> stopAt{count};
    std::vector<std::exception_ptr> failures(ranges.size());
    const auto stop = [&](int r) {
        int current = stopAt.load();
        while (r < current && !stopAt.compare_exchange_weak(current, r)) {
        }
    };
    const qsizetype chunk = chunkBytes(recordSize);
    const std::function<void(int)> range = [&](int r) {
        try {
            if (r > stopAt.load(std::memory_order_relaxed))
                return;
            auto onRecord = onRecordOf(r);
            const ChunkBuffer buffer(chunk);
            qint64 offset = ranges[size_t(r)].first * recordSize;
            qint64 bytes = ranges[size_t(r)].count * recordSize;
            QString error;
            while (bytes > 0) {
                if (r > stopAt.load(std::memory_order_relaxed))
                    return; // an earlier range has ended the pass
                const qsizetype want = qsizetype(std::min<qint64>(bytes, chunk));
                qsizetype filled = 0;
                while (filled < want) {
                    const qint64 got = readAt(file, offset + filled, buffer.data() + filled, want - filled, error);
                    if (got < 0)
                        break;
                    if (got == 0) {
                        error = QStringLiteral("The file was shortened while it was read.");
                        break;
                    }
                    filled += qsizetype(got);
                }
                if (!deliverRecords(buffer.data(), filled, recordSize, onRecord)) {
                    stop(r);
                    return;
                }
                if (filled < want)
                    throw FileError(name, error, FileError::Operation::Read);
                offset += want;
                bytes -= want;
            }
        } catch (...) {
            failures[size_t(r)] = std::current_exception();
            stop(r);
        }
    };
    if (joinable)
        joinable->run(count, range);
    else
        runOnScanThreads(count, range);
    RangesEnd end;
    end.last = std::min(stopAt.load(), count - 1);
    if (end.last >= 0)
        end.failure = failures[size_t(end.last)];
    return end;
}

// One pass over a file on the scan threads: each range gets a State of its own
// (value-initialised), filled by onRecord(State&, record); the states of
// the ranges that count are handed to merge(state) in file order, and then a
// failure that ended the pass is thrown. The file's size is taken once.
template <typename State, typename OnRecord, typename Merge>
void scanFileInRanges(const QString& path, int recordSize, OnRecord onRecord, Merge merge)
{
    QFile file(path);
    openForReading(file);
    const std::vector<RecordRange> ranges = recordRanges(file.size() / recordSize, recordSize);
    std::vector<State> states(ranges.size());
    const RangesEnd end = scanRanges(file, path, recordSize, ranges, [&](int r) {
        return [&onRecord, &state = states[size_t(r)]](const char* record) { return onRecord(state, record); };
    });
    for (int r = 0; r < end.kept(); ++r)
        merge(states[size_t(r)]);
    if (end.failure)
        std::rethrow_exception(end.failure);
}

} // namespace lorvo
