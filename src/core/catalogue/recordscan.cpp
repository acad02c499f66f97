#include "core/catalogue/recordscan.h"

#include "core/catalogue/scancounter.h"

#include <algorithm>
#include <atomic>

namespace lorvo {

namespace {

std::atomic<quint64> g_recordScans{0};

} // namespace

std::vector<RecordRange> recordRanges(qint64 records, int recordSize, int perThread, int threads)
{
    // Below a few megabytes a pass takes about a millisecond: more threads
    // would cost more than they save. Above, a few ranges per thread, so a
    // thread slowed by other work leaves its share to the others.
    constexpr qint64 kParallelBytes = qint64(4) << 20;
    constexpr qint64 kRangeBytes = qint64(1) << 20;
    std::vector<RecordRange> ranges;
    if (records <= 0)
        return ranges;
    const qint64 bytes = records * recordSize;
    if (threads <= 0)
        threads = scanThreads();
    const qint64 count = threads <= 1 || bytes < kParallelBytes
                             ? 1
                             : std::clamp<qint64>(bytes / kRangeBytes, 1, qint64(threads) * std::max(perThread, 1));
    ranges.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        const qint64 first = records * i / count;
        ranges.push_back({first, records * (i + 1) / count - first});
    }
    return ranges;
}

void noteRecordScan()
{
    g_recordScans.fetch_add(1, std::memory_order_relaxed);
}

quint64 recordScanCount()
{
    return g_recordScans.load(std::memory_order_relaxed);
}

} // namespace lorvo
