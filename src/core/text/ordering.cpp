#include "core/text/ordering.h"

#include "core/text/codec.h"

#include <QCollator>
#include <QtEndian>
#include <algorithm>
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

// Where each item of `order` (every number 0..n-1 once) stands in it.
void positionsOf(std::span<const int> order, std::vector<quint32>& positionOf)
{
    positionOf.resize(order.size());
    for (size_t p = 0; p < order.size(); ++p)
        positionOf[size_t(order[p])] = quint32(p);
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
constexpr qint32 kPoolPadding = 8; // zero bytes after the last text

// The ranked texts lie in the pool in item order, so the first windows of
// all items are read front to back; only texts still equal after 16 bytes
// are read again, out of order. The sorted items go into `order`.
void sortTextItems(std::vector<TextItem>& items, std::vector<TextItem>& scratch, std::vector<quint32>& counts,
                   const uchar* pool, std::span<int> order)
{
    constexpr size_t kSmall = 48; // below this, insertion sort beats a counting pass
    constexpr qint32 kBlock = 8 * kWindows;
    scratch.resize(items.size());
    for (TextItem& t : items) {
        for (int w = 0; w < kWindows; ++w)
            t.key[w] = windowAt(pool + t.offset, t.length, 8 * w);
    }
    // A range is sorted from byte `depth` on in one of the two buffers; a
    // counting pass moves it into the other. A range that needs no more
    // sorting goes straight into `order`.
    struct Range {
        size_t begin, end;
        qint32 depth;
        bool inScratch;
    };
    auto settle = [&](const TextItem* from, size_t begin, size_t count) {
        for (size_t i = 0; i < count; ++i)
            order[begin + i] = from[i].index;
    };
    std::vector<Range> pending; // a work list, not recursion: the depth is the data's
    constexpr size_t kWideStart = 16384;
    if (items.size() < kWideStart) {
        pending.push_back({0, items.size(), 0, false});
    } else {
        // Many texts: the first two bytes in one counting pass instead of
        // two. Bucket 0 holds the empty texts; then for each first byte, the
        // texts that end after it and those that go on, by their second byte.
        constexpr size_t kWideBuckets = 1 + 256 * 257;
        auto bucketOf = [](const TextItem& t) -> size_t {
            if (t.length == 0)
                return 0;
            const size_t first = 1 + size_t(t.key[0] >> 56) * 257;
            return t.length == 1 ? first : first + 1 + size_t((t.key[0] >> 48) & 0xFF);
        };
        counts.assign(kWideBuckets, 0);
        for (const TextItem& t : items)
            ++counts[bucketOf(t)];
        quint32 sum = 0;
        for (quint32& c : counts) { // each count becomes where its bucket starts
            const quint32 n = c;
            c = sum;
            sum += n;
        }
        for (const TextItem& t : items)
            scratch[counts[bucketOf(t)]++] = t; // each start becomes where its bucket ends
        quint32 begin = 0;
        for (size_t b = 0; b < kWideBuckets; ++b) {
            const quint32 end = counts[b];
            const bool ended = b == 0 || (b - 1) % 257 == 0;
            if (end - begin == 1 || (ended && end > begin))
                settle(scratch.data() + begin, begin, end - begin);
            else if (end - begin > 1)
                pending.push_back({begin, end, 2, true});
            begin = end;
        }
    }
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();
        TextItem* const a = (r.inScratch ? scratch.data() : items.data()) + r.begin;
        TextItem* const out = (r.inScratch ? items.data() : scratch.data()) + r.begin;
        const size_t n = r.end - r.begin;
        const qint32 blockStart = r.depth - r.depth % kBlock;
        if (r.depth > 0 && r.depth == blockStart) {
            // Past the windows read so far: the next ones, for this range only.
            for (size_t i = 0; i < n; ++i) {
                for (int w = 0; w < kWindows; ++w)
                    a[i].key[w] = windowAt(pool + a[i].offset, a[i].length, r.depth + 8 * w);
            }
        }
        const int window = (r.depth - blockStart) / 8;
        if (n <= kSmall) {
            // The texts are equal up to r.depth: compare the windows from
            // there, then the bytes past them; a text that ends first is smaller.
            auto less = [&](const TextItem& x, const TextItem& y) {
                for (int w = window; w < kWindows; ++w) {
                    if (x.key[w] != y.key[w])
                        return x.key[w] < y.key[w];
                }
                const qint32 from = blockStart + kBlock;
                const qint32 common = std::min(x.length, y.length) - from;
                if (common > 0) {
                    const int c = std::memcmp(pool + x.offset + from, pool + y.offset + from, size_t(common));
                    if (c != 0)
                        return c < 0;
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
        std::array<quint32, 257> end{}; // counts, then where each bucket ends
        end[firstBucket] = quint32(alike);
        for (size_t i = alike; i < n; ++i)
            ++end[bucketOf(a[i])];
        std::array<quint32, 257> next; // where the next item of each bucket goes
        quint32 sum = 0;
        for (size_t b = 0; b < 257; ++b) {
            next[b] = sum;
            sum += end[b];
            end[b] = sum;
        }
        for (size_t i = 0; i < n; ++i)
            out[next[bucketOf(a[i])]++] = a[i];
        for (size_t b = 0; b < 257; ++b) {
            const quint32 begin = b == 0 ? 0 : end[b - 1];
            const quint32 count = end[b] - begin;
            if (b == 0 || count == 1)
                settle(out + begin, r.begin + begin, count); // ended, or alone in its bucket
            else if (count > 1)
                pending.push_back({r.begin + begin, r.begin + end[b], r.depth + 1, !r.inScratch});
        }
    }
}

// Both tables leave the ASCII bytes as they are: only bytes with the high
// bit set, which are rare, need their rank looked up.
void rankBytes(std::vector<uchar>& pool, const Ranks& rank)
{
    if (&rank == &byteRanks())
        return;
    uchar* p = pool.data();
    const size_t size = pool.size();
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
void sortNumberItems(std::vector<NumberItem>& items, std::vector<NumberItem>& scratch)
{
    const size_t n = items.size();
    if (n < 2)
        return;
    std::array<std::array<quint32, 256>, 8> counts{};
    for (const NumberItem& item : items) {
        for (int b = 0; b < 8; ++b)
            ++counts[size_t(b)][(item.key >> (8 * b)) & 0xFF];
    }
    scratch.resize(n);
    NumberItem* from = items.data();
    NumberItem* to = scratch.data();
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
    if (from != items.data())
        std::memcpy(items.data(), from, n * sizeof(NumberItem));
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
    // The texts go into the pool item by item, so the items' data is read
    // front to back however the list is ordered now; each item goes to its
    // current position.
    positionsOf(order, m_positions);
    m_texts.resize(n);
    m_pool.clear();
    for (size_t item = 0; item < n; ++item) {
        const QByteArrayView text = textOf(int(item));
        const size_t at = m_pool.size();
        m_texts[m_positions[item]] = {{}, qsizetype(at), qint32(text.size()), qint32(item)};
        if (!text.isEmpty()) {
            m_pool.resize(at + size_t(text.size()));
            std::memcpy(m_pool.data() + at, text.data(), size_t(text.size()));
        }
    }
    rankBytes(m_pool, how == KeyOrder::Collation ? utf16Ranks() : byteRanks());
    m_pool.resize(m_pool.size() + kPoolPadding, 0);
    sortTextItems(m_texts, m_textScratch, m_counts, m_pool.data(), order);
}

void ListSorter::sortNumbers(std::span<int> order, const NumberOf& numberOf, bool descending)
{
    // Flipping the sign bit makes unsigned order the signed order; flipping
    // every bit reverses it while equal numbers stay equal (and stable).
    const quint64 flip = descending ? ~(quint64(1) << 63) : quint64(1) << 63;
    const size_t n = order.size();
    positionsOf(order, m_positions);
    m_numbers.resize(n);
    for (size_t item = 0; item < n; ++item)
        m_numbers[m_positions[item]] = {quint64(numberOf(int(item))) ^ flip, qint32(item), 0};
    sortNumberItems(m_numbers, m_numberScratch);
    for (size_t p = 0; p < n; ++p)
        order[p] = m_numbers[p].index;
}

} // namespace lorvo
