#include "core/text/ordering.h"

#include "core/text/prefetch.h"
#include "core/text/scanthreads.h"

#include "core/text/codec.h"

#include <QCollator>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace lorvo {

namespace {

using TextItem = ListSorter::TextItem;
using NumberItem = ListSorter::NumberItem;
using Ranks = std::array<uchar, 256>;

constexpr quint64 kHighBits = 0x8080808080808080ull;

const Ranks& byteRanks()
{
    static const Ranks ranks = [] {
        Ranks r{};
        for (int b = 0; b < 256; ++b)
            r[size_t(b)] = uchar(b);
        return r;
    }();
    return ranks;
}

// The Windows-1252 bytes ranked by the UTF-16 code units they decode to
// (the decoding gives every byte its own unit): the C locale's collation.
const Ranks& utf16Ranks()
{
    static const Ranks ranks = [] {
        std::array<std::pair<quint16, int>, 256> units{};
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            units[size_t(b)] = {fromAnsi(QByteArrayView(&c, 1)).at(0).unicode(), b};
        }
        std::sort(units.begin(), units.end());
        Ranks r{};
        for (int i = 0; i < 256; ++i)
            r[size_t(units[size_t(i)].second)] = uchar(i);
        // ASCII decodes to itself, below every other byte's unit.
        for (int b = 0; b < 128; ++b)
            Q_ASSERT(r[size_t(b)] == b);
        return r;
    }();
    return ranks;
}

// The C locale's collation compares the UTF-16 code units; it needs no collator.
bool isCLocale(const QLocale& locale)
{
    return locale.language() == QLocale::C;
}

// Room for n items, kept from one sort to the next.
template <typename T> T* roomFor(LargeArray<T>& array, size_t n)
{
    array.grow(n, 0);
    return array.data();
}

// Parts of a sort's items that threads work on side by side: one per scan
// thread for long lists, else one.
int partsFor(size_t n)
{
    constexpr size_t kPartFrom = 65536;
    return n < kPartFrom ? 1 : std::clamp(scanThreads(), 1, ListSorter::kMaxParts);
}

// The items of a sort are stored at their current positions, which lie
// anywhere when the list was ordered by another column: asking for the line
// of the item some way ahead keeps several of those misses in flight.
constexpr size_t kStoreAhead = 16;

// Where each item of `order` (every number 0..n-1 once) stands in it.
const quint32* positionsOf(std::span<const int> order, LargeArray<quint32>& memory)
{
    quint32* positionOf = roomFor(memory, order.size());
    const size_t n = order.size();
    const int parts = partsFor(n);
    runOnScanThreads(parts, [&](int part) {
        const size_t end = n * size_t(part + 1) / size_t(parts);
        for (size_t p = n * size_t(part) / size_t(parts); p < end; ++p) {
            if (p + kStoreAhead < end)
                prefetchForWrite(positionOf + order[p + kStoreAhead]);
            positionOf[size_t(order[p])] = quint32(p);
        }
    });
    return positionOf;
}

// ---- texts: a stable most-significant-byte-first radix sort on ranked bytes

// Each byte of a text stands for its rank in a table: the identity for byte
// order, or the order of the UTF-16 code units that the bytes stand for. A
// counting pass per byte position over the texts still equal up to it, so
// titles that share long beginnings cost no repeated comparisons. The items
// start in their current order and every pass keeps order, so equal texts
// keep it.

// Eight ranked bytes from `from` on as a big-endian number, the bytes past
// the text's end as zeros. The pool is padded, so the load never leaves it.
inline quint64 windowAt(const uchar* text, qint32 length, qint32 from)
{
    const qint32 left = length - from;
    if (left <= 0)
        return 0;
    const quint64 v = qFromBigEndian<quint64>(text + from);
    return left >= 8 ? v : v & (~quint64(0) << (8 * (8 - left)));
}

constexpr int kWindows = 2;        // windows an item carries
constexpr qint32 kPoolPadding = 8; // bytes readable after the last text

constexpr qint32 kHeadBytes = 8 * kWindows; // bytes in the windows an item starts with

// The first windows of a text, read from the text itself and never past its
// end: overlapping loads instead of a copy, which the loads would have to
// wait for.
inline void headWindows(const uchar* text, qint32 length, quint64 (&key)[kWindows])
{
    static_assert(kWindows == 2);
    if (length >= 8) {
        // The second window ends at the text's end when the text is shorter
        // than both: no branch on where, which varies from text to text.
        const qint32 head = std::min<qint32>(length, 16);
        const quint64 tail = qFromBigEndian<quint64>(text + head - 8);
        const int shift = 8 * (16 - head); // 0 to 64
        key[0] = qFromBigEndian<quint64>(text);
        key[1] = shift >= 64 ? 0 : tail << (shift & 63);
    } else if (length >= 4) {
        key[0] = quint64(qFromBigEndian<quint32>(text)) << 32 | quint64(qFromBigEndian<quint32>(text + length - 4))
                                                                    << (8 * (8 - length));
        key[1] = 0;
    } else {
        key[0] = 0;
        for (qint32 i = 0; i < length; ++i)
            key[0] |= quint64(text[i]) << (56 - 8 * i);
        key[1] = 0;
    }
}

// The ranked texts of the items, in one pool per part of the items that
// were made together; an item's offset names its pool in its high bits.
constexpr int kPoolShift = 40;
struct Pools {
    std::array<const uchar*, ListSorter::kMaxParts> base{};
    const uchar* at(qsizetype offset) const
    {
        return base[size_t(offset >> kPoolShift)] + (offset & ((qsizetype(1) << kPoolShift) - 1));
    }
};

// A range of the items sorted from byte `depth` on, in one of the two buffers;
// a counting pass moves it into the other. A range that needs no more sorting
// goes straight into `order`.
struct TextRange {
    size_t begin, end;
    qint32 depth;
    bool inScratch;
};

// The bucket of a text in a counting pass over the two bytes at `depth`
// (both inside the windows loaded from `blockStart` on): 0 for the texts that
// end at the depth; 1 + 257 * b for those that end after the byte b; then
// those that go on, by the byte after it.
class TwoBytes {
public:
    static constexpr size_t kBuckets = 1 + 256 * 257;

    TwoBytes(qint32 depth, qint32 blockStart)
        : m_depth(depth), m_w1((depth - blockStart) / 8), m_w2((depth + 1 - blockStart) / 8),
          m_s1(56 - 8 * (depth % 8)), m_s2(56 - 8 * ((depth + 1) % 8))
    {
    }
    quint32 operator()(const TextItem& t) const
    {
        if (t.length <= m_depth)
            return 0;
        const quint32 first = 1 + quint32((t.key[m_w1] >> m_s1) & 0xFF) * 257;
        return t.length == m_depth + 1 ? first : first + 1 + quint32((t.key[m_w2] >> m_s2) & 0xFF);
    }
    // The texts of the bucket are equal to its end.
    static bool ended(size_t bucket) { return bucket == 0 || (bucket - 1) % 257 == 0; }
    // The first byte's group of a bucket (0 for the texts that end at the depth) and its buckets.
    static quint16 groupOf(quint32 bucket) { return quint16(bucket == 0 ? 0 : 1 + (bucket - 1) / 257); }
    static quint32 firstOf(quint16 group) { return group == 0 ? 0 : 1 + quint32(group - 1) * 257; }
    static quint32 endOf(quint16 group) { return group == 0 ? 1 : firstOf(group) + 257; }

private:
    qint32 m_depth;
    int m_w1, m_w2, m_s1, m_s2;
};

// What a thread's drains use, kept from one range to the next.
struct DrainBuffers {
    std::vector<TextRange> pending; // a work list, not recursion: the depth is the data's
    std::vector<quint32> pairs;     // two-byte bucket counts; all zero between ranges
    std::vector<quint32> usedPairs; // the two-byte buckets a range uses, in order
};

// Sorts the ranges of a work list and of what they split into. Ranges never
// overlap, so several threads may each drain a list of their own.
void drainTextRanges(TextItem* items, TextItem* scratch, const Pools& pool, std::span<int> order, DrainBuffers& buffers)
{
    std::vector<TextRange>& pending = buffers.pending;
    std::vector<quint32>& pairs = buffers.pairs;
    std::vector<quint32>& usedPairs = buffers.usedPairs;
    constexpr size_t kSmall = 48; // below this, insertion sort beats a counting pass
    constexpr qint32 kBlock = 8 * kWindows;
    auto settle = [order](const TextItem* from, size_t begin, size_t count) {
        for (size_t i = 0; i < count; ++i)
            order[begin + i] = from[i].index;
    };
    std::array<quint32, 257> end{};   // a range's bucket counts; all zero between ranges
    std::array<quint32, 257> next;    // where the next item of each bucket goes
    std::array<quint16, 257> used;    // the buckets a range uses
    constexpr size_t kPairFrom = 512; // from here on, a range is split two bytes at a time
    while (!pending.empty()) {
        const TextRange r = pending.back();
        pending.pop_back();
        TextItem* const a = (r.inScratch ? scratch : items) + r.begin;
        TextItem* const out = (r.inScratch ? items : scratch) + r.begin;
        const size_t n = r.end - r.begin;
        const qint32 blockStart = r.depth - r.depth % kBlock;
        if (r.depth > 0 && r.depth == blockStart) {
            // Past the windows read so far: the next ones, for this range only.
            for (size_t i = 0; i < n; ++i) {
                for (int w = 0; w < kWindows; ++w)
                    a[i].key[w] = windowAt(pool.at(a[i].offset), a[i].length, r.depth + 8 * w);
            }
        }
        const int window = (r.depth - blockStart) / 8;
        if (n <= kSmall) {
            // The texts are equal up to r.depth: compare the windows from
            // there, then the bytes past them eight at a time; a text that
            // ends first is smaller. The bytes past the windows lie anywhere
            // in the pool: the lines of all of them are asked for at once.
            for (size_t i = 0; i < n; ++i) {
                if (a[i].length > blockStart + kBlock)
                    prefetchForRead(pool.at(a[i].offset) + blockStart + kBlock);
            }
            auto less = [&](const TextItem& x, const TextItem& y) {
                for (int w = window; w < kWindows; ++w) {
                    if (x.key[w] != y.key[w])
                        return x.key[w] < y.key[w];
                }
                for (qint32 from = blockStart + kBlock; from < x.length && from < y.length; from += 8) {
                    const quint64 a = windowAt(pool.at(x.offset), x.length, from);
                    const quint64 b = windowAt(pool.at(y.offset), y.length, from);
                    if (a != b)
                        return a < b;
                }
                return x.length < y.length;
            };
            for (size_t i = 1; i < n; ++i) {
                const TextItem moving = a[i];
                size_t j = i;
                for (; j > 0 && less(moving, a[j - 1]); --j)
                    a[j] = a[j - 1];
                a[j] = moving;
            }
            settle(a, r.begin, n);
            continue;
        }
        if (r.depth % 8 == 0) {
            // Equal titles: a whole window alike in every text and no text
            // ending inside it is passed in one step.
            const quint64 first = a[0].key[window];
            size_t same = 0;
            while (same < n && a[same].key[window] == first && a[same].length >= r.depth + 8)
                ++same;
            if (same == n) {
                pending.push_back({r.begin, r.end, r.depth + 8, r.inScratch});
                continue;
            }
        }
        const int shift = 56 - 8 * (r.depth % 8);
        // Bucket 0: the texts that end here; bucket 1 + rank: the others.
        auto bucketOf = [&](const TextItem& t) {
            return r.depth < t.length ? 1 + quint32((t.key[window] >> shift) & 0xFF) : 0;
        };
        // Texts that share a long beginning are alike at many bytes in a row:
        // that needs no counting and nothing moves.
        const quint32 firstBucket = bucketOf(a[0]);
        size_t alike = 1;
        while (alike < n && bucketOf(a[alike]) == firstBucket)
            ++alike;
        if (alike == n) {
            if (firstBucket != 0)
                pending.push_back({r.begin, r.end, r.depth + 1, r.inScratch});
            else
                settle(a, r.begin, n); // all ended here: equal, in their current order
            continue;
        }
        if (n >= kPairFrom && r.depth - blockStart <= kBlock - 2) {
            // A large range past its shared bytes splits into words that
            // share little (a title's next word): the two bytes at the depth
            // in one pass spare a pass over each of the many small ranges the
            // first byte alone would leave. Only the buckets in use are
            // visited, grouped by their first byte, as below.
            if (pairs.empty())
                pairs.assign(TwoBytes::kBuckets, 0);
            const TwoBytes pairOf(r.depth, blockStart);
            int usedCount = 0; // the groups in use, by first byte
            for (size_t i = 0; i < n; ++i) {
                const quint32 b = pairOf(a[i]);
                if (pairs[b]++ == 0) {
                    const quint16 group = TwoBytes::groupOf(b);
                    if (end[group]++ == 0)
                        used[size_t(usedCount++)] = group;
                }
            }
            std::sort(used.begin(), used.begin() + usedCount);
            usedPairs.clear();
            quint32 sum = 0;
            for (int u = 0; u < usedCount; ++u) {
                const quint16 group = used[size_t(u)];
                end[group] = 0;
                for (quint32 b = TwoBytes::firstOf(group); b < TwoBytes::endOf(group); ++b) {
                    if (const quint32 count = pairs[b]) {
                        pairs[b] = sum;
                        sum += count;
                        usedPairs.push_back(b);
                    }
                }
            }
            for (size_t i = 0; i < n; ++i)
                out[pairs[pairOf(a[i])]++] = a[i];
            quint32 begin = 0;
            for (const quint32 b : usedPairs) { // ended texts, or alone in the bucket: in place
                const quint32 bucketEnd = pairs[b];
                pairs[b] = 0;
                const quint32 count = bucketEnd - begin;
                if (TwoBytes::ended(b) || count == 1)
                    settle(out + begin, r.begin + begin, count);
                else
                    pending.push_back({r.begin + begin, r.begin + bucketEnd, r.depth + 2, !r.inScratch});
                begin = bucketEnd;
            }
            continue;
        }
        // Only the buckets in use are visited: past the first bytes most
        // ranges are small and split into a few of the 257 buckets, and
        // visiting all of them cost more than the range's items did.
        used[0] = quint16(firstBucket);
        int usedCount = 1;
        end[firstBucket] = quint32(alike);
        for (size_t i = alike; i < n; ++i) {
            const quint32 b = bucketOf(a[i]);
            if (end[b]++ == 0)
                used[size_t(usedCount++)] = quint16(b);
        }
        std::sort(used.begin(), used.begin() + usedCount);
        quint32 sum = 0;
        for (int u = 0; u < usedCount; ++u) {
            const quint16 b = used[size_t(u)];
            next[b] = sum;
            sum += end[b];
            end[b] = 0; // ready for the next range
        }
        for (size_t i = 0; i < n; ++i)
            out[next[bucketOf(a[i])]++] = a[i];
        quint32 begin = 0;
        for (int u = 0; u < usedCount; ++u) {
            const quint16 b = used[size_t(u)];
            const quint32 bucketEnd = next[b]; // after the moves: where the bucket ends
            const quint32 count = bucketEnd - begin;
            if (b == 0 || count == 1)
                settle(out + begin, r.begin + begin, count); // ended, or alone in its bucket
            else
                pending.push_back({r.begin + begin, r.begin + bucketEnd, r.depth + 1, !r.inScratch});
            begin = bucketEnd;
        }
    }
}

// One stable counting pass over the two bytes at `r.depth` (even, inside the
// items' windows) of a range whose texts are equal before them, counted and
// moved in parts on every scan thread: a part's items go after the earlier
// parts' items of the same bucket. Bucket 0 holds the texts that end at the
// depth; then for each next byte, the texts that end after it and those that
// go on, by the byte after. Texts that end within the two bytes, and buckets
// of one, go straight into `order`; the other buckets go to `pending` at the
// depth after the two bytes. A range whose texts all share the two bytes
// moves nothing and goes back two bytes deeper.
void passTwoBytes(TextItem* items, TextItem* scratch, const TextRange& r, std::span<int> order,
                  std::vector<TextRange>& pending, std::vector<quint32>& counts)
{
    constexpr size_t kBuckets = TwoBytes::kBuckets;
    const size_t n = r.end - r.begin;
    const qint32 depth = r.depth;
    const TwoBytes bucketOf(depth, 0);
    const auto ended = &TwoBytes::ended;
    const TextItem* const a = (r.inScratch ? scratch : items) + r.begin;
    TextItem* const out = (r.inScratch ? items : scratch) + r.begin;
    const int parts = partsFor(n);
    counts.assign(kBuckets * size_t(parts), 0);
    const auto partBegin = [&](int p) { return n * size_t(p) / size_t(parts); };
    runOnScanThreads(parts, [&](int p) {
        quint32* const own = counts.data() + kBuckets * size_t(p);
        const size_t end = partBegin(p + 1);
        for (size_t i = partBegin(p); i < end; ++i)
            ++own[bucketOf(a[i])];
    });
    std::vector<quint32> ends(kBuckets);
    quint32 sum = 0;
    size_t fullBucket = kBuckets; // the bucket holding every text, if one does
    for (size_t b = 0; b < kBuckets; ++b) {
        const quint32 before = sum;
        for (int p = 0; p < parts; ++p) { // each count becomes where its part of the bucket starts
            quint32& c = counts[kBuckets * size_t(p) + b];
            const quint32 k = c;
            c = sum;
            sum += k;
        }
        ends[b] = sum;
        if (sum - before == n)
            fullBucket = b;
    }
    if (fullBucket < kBuckets) {
        if (ended(fullBucket)) {
            for (size_t i = 0; i < n; ++i) // all equal: in their current order
                order[r.begin + i] = a[i].index;
        } else {
            pending.push_back({r.begin, r.end, depth + 2, r.inScratch});
        }
        return;
    }
    runOnScanThreads(parts, [&](int p) {
        quint32* const next = counts.data() + kBuckets * size_t(p);
        const size_t end = partBegin(p + 1);
        for (size_t i = partBegin(p); i < end; ++i) {
            // Tens of thousands of buckets: each store lands apart from the last.
            if (i + kStoreAhead < end)
                prefetchForWrite(out + next[bucketOf(a[i + kStoreAhead])]);
            out[next[bucketOf(a[i])]++] = a[i];
        }
    });
    quint32 begin = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
        const quint32 end = ends[b];
        if (end - begin == 1 || (ended(b) && end > begin)) {
            for (quint32 i = begin; i < end; ++i)
                order[r.begin + i] = out[i].index;
        } else if (end - begin > 1) {
            pending.push_back({r.begin + begin, r.begin + end, depth + 2, !r.inScratch});
        }
        begin = end;
    }
}

// Ranges so large that one thread would sort them alone while the others
// wait (CD names such as "SW-00001" all share their first bytes) are passed
// over two bytes at a time on every thread first, while those bytes lie in
// the items' windows.
void splitLargeRanges(TextItem* items, TextItem* scratch, std::span<int> order, std::vector<TextRange>& pending,
                      std::vector<quint32>& counts)
{
    const int parts = partsFor(order.size());
    if (parts <= 1)
        return;
    const size_t large = order.size() / size_t(2 * parts);
    const auto sizeOf = [](const TextRange& r) { return r.end - r.begin; };
    for (;;) {
        const auto largest =
            std::max_element(pending.begin(), pending.end(),
                             [&](const TextRange& x, const TextRange& y) { return sizeOf(x) < sizeOf(y); });
        if (largest == pending.end() || sizeOf(*largest) <= large || largest->depth % 2 != 0 ||
            largest->depth + 2 > kHeadBytes)
            return;
        const TextRange r = *largest;
        *largest = pending.back();
        pending.pop_back();
        passTwoBytes(items, scratch, r, order, pending, counts);
    }
}

// Sorts items whose first windows are set; the pools hold their ranked texts
// for the bytes past them, which only texts still equal after 16 bytes need.
// The sorted items go into `order`.
void sortTextItems(TextItem* items, TextItem* scratch, std::vector<quint32>& counts, const Pools& pool,
                   std::span<int> order)
{
    const size_t size = order.size();
    std::vector<TextRange> pending; // a work list, not recursion: the depth is the data's
    // Many texts: the first two bytes in one counting pass instead of two.
    constexpr size_t kWideStart = 16384;
    if (size < kWideStart)
        pending.push_back({0, size, 0, false});
    else
        passTwoBytes(items, scratch, {0, size, 0, false}, order, pending, counts);
    if (size < kWideStart || scanThreads() <= 1) {
        DrainBuffers buffers;
        buffers.pending = std::move(pending);
        drainTextRanges(items, scratch, pool, order, buffers);
        return;
    }
    splitLargeRanges(items, scratch, order, pending, counts);
    // After the wide pass: the buckets shared between the threads, the
    // largest first so that no thread is left with a big one at the end.
    std::sort(pending.begin(), pending.end(),
              [](const TextRange& x, const TextRange& y) { return x.end - x.begin > y.end - y.begin; });
    std::atomic<size_t> next{0};
    runOnScanThreads(scanThreads(), [&](int) {
        DrainBuffers own;
        for (size_t i = next++; i < pending.size(); i = next++) {
            own.pending.push_back(pending[i]);
            drainTextRanges(items, scratch, pool, order, own);
        }
    });
}

// Both tables leave the ASCII bytes as they are: only bytes with the high
// bit set, which are rare, need their rank looked up.
void rankBytes(uchar* p, size_t size, const Ranks& rank)
{
    if (&rank == &byteRanks())
        return;
    size_t k = 0;
    for (; k + 8 <= size; k += 8) {
        quint64 word;
        std::memcpy(&word, p + k, 8);
        if (word & kHighBits) {
            for (size_t j = k; j < k + 8; ++j)
                p[j] = rank[p[j]];
        }
    }
    for (; k < size; ++k)
        p[k] = rank[p[k]];
}

// The same on the bytes of a window (the zeros past a text's end keep rank 0).
inline quint64 rankWindow(quint64 window, const Ranks& rank)
{
    if (!(window & kHighBits) || &rank == &byteRanks())
        return window;
    quint64 ranked = 0;
    for (int shift = 56; shift >= 0; shift -= 8)
        ranked |= quint64(rank[(window >> shift) & 0xFF]) << shift;
    return ranked;
}

int compareRanked(QByteArrayView a, QByteArrayView b, const Ranks& rank)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const uchar x = rank[uchar(a[i])];
        const uchar y = rank[uchar(b[i])];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// ---- numbers: least-significant-byte-first radix passes on 8-byte keys

// Stable by key: each pass is a stable counting sort on one byte, and a byte
// that all keys share is skipped. The sorted items end in `items`.
void sortNumberItems(NumberItem* items, NumberItem* scratch, size_t n)
{
    if (n < 2)
        return;
    std::array<std::array<quint32, 256>, 8> counts{};
    for (size_t i = 0; i < n; ++i) {
        for (int b = 0; b < 8; ++b)
            ++counts[size_t(b)][(items[i].key >> (8 * b)) & 0xFF];
    }
    NumberItem* from = items;
    NumberItem* to = scratch;
    for (int b = 0; b < 8; ++b) {
        auto& count = counts[size_t(b)];
        if (count[(items[0].key >> (8 * b)) & 0xFF] == n)
            continue; // the pass would change nothing
        std::array<quint32, 256> start;
        quint32 sum = 0;
        for (size_t v = 0; v < 256; ++v) {
            start[v] = sum;
            sum += count[v];
        }
        for (size_t i = 0; i < n; ++i)
            to[start[(from[i].key >> (8 * b)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != items)
        std::memcpy(items, from, n * sizeof(NumberItem));
}

} // namespace

int collateTitles(QByteArrayView a, QByteArrayView b)
{
    // Building a collator is costly and sorting calls this for every pair; one
    // per thread keeps it cheap and safe.
    thread_local const bool cLocale = isCLocale(QLocale::system());
    if (cLocale)
        return compareRanked(a, b, utf16Ranks());
    thread_local const QCollator collator(QLocale::system());
    const int c = collator.compare(fromAnsi(a), fromAnsi(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void ListSorter::sortTexts(std::span<int> order, const TextOf& textOf, KeyOrder how, const QLocale& locale)
{
    const size_t n = order.size();
    if (how == KeyOrder::Collation && !isCLocale(locale)) {
        // One sort key per item instead of a collator call per comparison.
        // The collator puts an empty text before any other, even one whose
        // characters its collation ignores; the sort keys alone would not.
        const QCollator collator(locale);
        std::vector<QCollatorSortKey> keys;
        std::vector<bool> empty(n);
        keys.reserve(n);
        for (size_t item = 0; item < n; ++item) {
            const QByteArrayView text = textOf(int(item));
            empty[item] = text.isEmpty();
            keys.push_back(collator.sortKey(fromAnsi(text)));
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (empty[size_t(a)] || empty[size_t(b)])
                return empty[size_t(a)] && !empty[size_t(b)];
            return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
        return;
    }
    // The items are made in item order, so the items' data is read front to
    // back however the list is ordered now; each goes to its current
    // position. Only texts longer than the first windows go into the pool,
    // which has kPoolPadding bytes to spare after the last one (the window
    // loads mask what lies past a text's end).
    const Ranks& rank = how == KeyOrder::Collation ? utf16Ranks() : byteRanks();
    const bool ranked = &rank != &byteRanks();
    const quint32* positionOf = positionsOf(order, m_positions);
    TextItem* const items = roomFor(m_texts, n);
    // Long lists are made in parts side by side, each with a pool of its own.
    const int parts = partsFor(n);
    runOnScanThreads(parts, [&](int part) {
        std::vector<uchar>& pool = m_pools[size_t(part)];
        const qsizetype poolTag = qsizetype(part) << kPoolShift;
        size_t pooled = 0;
        const size_t end = n * size_t(part + 1) / size_t(parts);
        for (size_t item = n * size_t(part) / size_t(parts); item < end; ++item) {
            if (item + kStoreAhead < end)
                prefetchForWrite(items + positionOf[item + kStoreAhead]);
            const QByteArrayView text = textOf(int(item));
            const auto* bytes = reinterpret_cast<const uchar*>(text.data());
            const qint32 length = qint32(text.size());
            TextItem t{{}, 0, length, qint32(item)};
            headWindows(bytes, length, t.key);
            for (quint64& window : t.key)
                window = rankWindow(window, rank);
            if (length > kHeadBytes) {
                const size_t needed = pooled + size_t(length) + kPoolPadding;
                if (needed > pool.size())
                    pool.resize(std::max(needed, 2 * pool.size()));
                t.offset = poolTag | qsizetype(pooled);
                std::memcpy(pool.data() + pooled, bytes, size_t(length));
                if (ranked)
                    rankBytes(pool.data() + pooled, size_t(length), rank);
                pooled += size_t(length);
            }
            // Stored whole: the store misses the cache, and few stores per item
            // keep many of them in flight.
            std::memcpy(static_cast<void*>(items + positionOf[item]), &t, sizeof t);
        }
    });
    Pools pools;
    for (int part = 0; part < parts; ++part) {
        std::vector<uchar>& pool = m_pools[size_t(part)];
        if (pool.empty())
            pool.resize(kPoolPadding);
        pools.base[size_t(part)] = pool.data();
    }
    sortTextItems(items, roomFor(m_textScratch, n), m_counts, pools, order);
}

void ListSorter::sortNumbers(std::span<int> order, const NumberOf& numberOf, bool descending)
{
    // Flipping the sign bit makes unsigned order the signed order; flipping
    // every bit reverses it while equal numbers stay equal (and stable).
    const quint64 flip = descending ? ~(quint64(1) << 63) : quint64(1) << 63;
    const size_t n = order.size();
    // The memory of the last sort is used again: fresh memory would be
    // faulted in page by page on every sort, the first one above all.
    const quint32* positionOf = positionsOf(order, m_positions);
    NumberItem* const items = roomFor(m_numbers, n);
    for (size_t item = 0; item < n; ++item) {
        if (item + kStoreAhead < n)
            prefetchForWrite(items + positionOf[item + kStoreAhead]);
        items[positionOf[item]] = {quint64(numberOf(int(item))) ^ flip, qint32(item), 0};
    }
    sortNumberItems(items, roomFor(m_numberScratch, n), n);
    for (size_t p = 0; p < n; ++p)
        order[p] = items[p].index;
}

} // namespace lorvo
