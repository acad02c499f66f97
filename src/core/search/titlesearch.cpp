#include "core/search/titlesearch.h"

#include "core/catalogue/records.h"
#include "core/catalogue/recordscan.h"
#include "core/cds/titleid.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LORVO_SEARCH_SSE2 1
#endif

namespace lorvo {

namespace {

constexpr quint64 kOnes = 0x0101010101010101ull;
constexpr quint64 kHighBits = 0x80 * kOnes;

inline uchar foldByte(uchar c)
{
    return (c >= 'a' && c <= 'z') ? uchar(c - ('a' - 'A')) : c;
}

// Eight bytes at once: a..z become A..Z, every other byte stays.
inline quint64 foldWord(quint64 x)
{
    const quint64 low7 = x & (0x7F * kOnes); // no carry between bytes below
    const quint64 lower = (low7 + (0x80 - 'a') * kOnes) & ~(low7 + (0x80 - 'z' - 1) * kOnes) & ~x & kHighBits;
    return x ^ (lower >> 2); // 0x80 >> 2 is the case bit
}

// The high bit of every byte of x that is zero, and no other bit.
inline quint64 zeroBytes(quint64 x)
{
    return ~(((x & (0x7F * kOnes)) + 0x7F * kOnes) | x | (0x7F * kOnes));
}

inline bool equalFolded(const uchar* title, const uchar* folded, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (foldByte(title[i]) != folded[i])
            return false;
    }
    return true;
}

void setCDName(FoundTitle& row, QByteArrayView cdName)
{
    const qsizetype n = std::min<qsizetype>(cdName.size(), qsizetype(sizeof row.cdName));
    row.cdNameLength = quint8(n);
    if (n > 0)
        std::memcpy(row.cdName, cdName.data(), size_t(n));
}

// TitleQuery's test with everything it needs made ready once, for the loops
// that run it on every record of a file.
class TitleMatcher {
public:
    explicit TitleMatcher(const TitleQuery& query)
        : m_q(reinterpret_cast<const uchar*>(query.folded().constData())), m_m(query.folded().size()),
          m_fromStart(query.fromStart()), m_first(m_m > 0 ? m_q[0] * kOnes : 0)
    {
#ifdef LORVO_SEARCH_SSE2
        if (m_m > 0) {
            m_a = _mm_set1_epi8(char(m_q[0]));
            m_b = _mm_set1_epi8(char(m_m > 1 ? m_q[1] : m_q[0]));
        }
#endif
    }

    inline bool operator()(const char* title, qsizetype length) const
    {
        if (m_m == 0)
            return true;
        if (m_m > length)
            return false;
        const auto* t = reinterpret_cast<const uchar*>(title);
        // The first occurrence starts the title exactly when the title starts with the query.
        if (m_fromStart)
            return equalFolded(t, m_q, m_m);
        const qsizetype lastStart = length - m_m;
#ifdef LORVO_SEARCH_SSE2
        // Up to 64 bytes in blocks of sixteen: the positions where the query's
        // first two bytes stand, all at once; the rest is compared only there.
        if (length <= 64) {
            quint64 firsts = 0, seconds = 0;
            // Two blocks hold most titles; a fixed count spares a branch per block.
            const qsizetype blocks = length <= 32 ? 2 : 4;
            for (qsizetype block = 0; block < blocks; ++block) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + block * 16));
                // Unsigned "x - 'a' < 26" through a signed comparison of the biased bytes.
                const __m128i lower = _mm_cmplt_epi8(_mm_sub_epi8(x, m_bias), m_limit);
                const __m128i folded = _mm_sub_epi8(x, _mm_and_si128(lower, m_caseBit));
                firsts |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, m_a)))) << (block * 16);
                seconds |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, m_b)))) << (block * 16);
            }
            quint64 hits = m_m > 1 ? firsts & (seconds >> 1) : firsts;
            hits &= lastStart >= 63 ? ~quint64(0) : (quint64(1) << (lastStart + 1)) - 1;
            for (; hits; hits &= hits - 1) {
                const qsizetype pos = std::countr_zero(hits);
                if (m_m <= 2 || equalFolded(t + pos + 2, m_q + 2, m_m - 2))
                    return true;
            }
            return false;
        }
#endif
        // Word by word: fold eight bytes, find the query's first byte among
        // them, and compare the rest only there.
        for (qsizetype base = 0; base <= lastStart; base += 8) {
            quint64 hits = zeroBytes(foldWord(qFromLittleEndian<quint64>(t + base)) ^ m_first);
            while (hits) {
                const qsizetype pos = base + (std::countr_zero(hits) >> 3);
                if (pos > lastStart)
                    break;
                if (equalFolded(t + pos + 1, m_q + 1, m_m - 1))
                    return true;
                hits &= hits - 1;
            }
        }
        return false;
    }

private:
    const uchar* m_q;
    qsizetype m_m;
    bool m_fromStart;
    quint64 m_first;
#ifdef LORVO_SEARCH_SSE2
    __m128i m_a = _mm_setzero_si128();
    __m128i m_b = _mm_setzero_si128();
    const __m128i m_bias = _mm_set1_epi8(char('a' + 128));
    const __m128i m_limit = _mm_set1_epi8(char(-128 + 26));
    const __m128i m_caseBit = _mm_set1_epi8(0x20);
#endif
};

} // namespace

QByteArray foldLetters(QByteArrayView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(foldByte(uchar(text[i])));
    return out;
}

TitleQuery::TitleQuery(QByteArrayView text, bool fromStart) : m_folded(foldLetters(text)), m_fromStart(fromStart) {}

bool TitleQuery::matches(QByteArrayView title) const
{
    // A copy with room for the word-wise reads; a slot holds at most 255 bytes.
    std::array<char, 264> padded{};
    const qsizetype n = std::min<qsizetype>(title.size(), 255);
    if (n > 0)
        std::memcpy(padded.data(), title.data(), size_t(n));
    return matchesPadded(padded.data(), n);
}

bool TitleQuery::matchesPadded(const char* title, qsizetype length) const
{
    return TitleMatcher(*this)(title, length);
}

QByteArray FoundTitle::id() const
{
    return (kind == Software ? TitleId::software(code) : TitleId::melody(code)).text();
}

FoundTitle& FoundTitles::append(FoundTitle::Kind kind, qint32 code, qint64 size, QByteArrayView title)
{
    FoundTitle& row = rows.emplace_back();
    row.kind = kind;
    row.code = code;
    row.size = size;
    row.titleOffset = qsizetype(titleBytes.size());
    row.titleLength = quint8(title.size());
    if (!title.isEmpty())
        titleBytes.insert(titleBytes.end(), title.data(), title.data() + title.size());
    return row;
}

void searchSoftwareRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out)
{
    static_assert(sw::Title + 1 + 64 <= kSoftwareRecordSize &&
                      sw::Title + 1 + (sw::TitleSlot - 1) + 7 <= kSoftwareRecordSize,
                  "the matcher's reads of a title stay inside the record");
    const TitleMatcher matches(query);
    scanRecords(device, name, kSoftwareRecordSize, [&](const char* record) {
        const QByteArrayView title = slotText(record + sw::Title, sw::TitleSlot);
        if (!matches(title.data(), title.size()))
            return true;
        FoundTitle& row =
            out.append(FoundTitle::Software, readI32(record + sw::Code), readI64(record + sw::Size), title);
        setCDName(row, slotText(record + sw::CDName, sw::CDNameSlot));
        return true;
    });
}

void searchMelodyRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out)
{
    static_assert(mel::Title + 1 + 64 <= kMelodyRecordSize &&
                      mel::Title + 1 + (mel::TitleSlot - 1) + 7 <= kMelodyRecordSize,
                  "the matcher's reads of a title stay inside the record");
    const TitleMatcher matches(query);
    scanRecords(device, name, kMelodyRecordSize, [&](const char* record) {
        const QByteArrayView title = slotText(record + mel::Title, mel::TitleSlot);
        if (!matches(title.data(), title.size()))
            return true;
        FoundTitle& row =
            out.append(FoundTitle::Melody, readI32(record + mel::Code), readI64(record + mel::Size), title);
        row.albumCode = readI32(record + mel::AlbumCode);
        return true;
    });
}

void attachAlbums(const Catalogue& catalogue, FoundTitles& found, size_t first)
{
    if (first >= found.rows.size())
        return;
    // Each album code once, in the order the melodies name them; the melodies
    // of one album usually follow each other. Meanwhile each row's code has
    // its position noted; the rows themselves change only once every album
    // has been looked up, so a failure leaves them without albums.
    QList<qint32> codes;
    QHash<qint32, qint32> positionOfCode;
    std::vector<qint32> positions;
    positions.reserve(found.rows.size() - first);
    qint32 previousCode = 0, position = -1;
    for (size_t i = first; i < found.rows.size(); ++i) {
        const FoundTitle& row = found.rows[i];
        if (position < 0 || row.albumCode != previousCode) {
            previousCode = row.albumCode;
            const auto it = positionOfCode.constFind(previousCode);
            if (it != positionOfCode.constEnd()) {
                position = *it;
            } else {
                position = qint32(codes.size());
                positionOfCode.insert(previousCode, position);
                codes.append(previousCode);
            }
        }
        positions.push_back(position);
    }
    const QHash<qint32, TSoftwareRecord> records = catalogue.FindSoftwareBatch(codes);

    // Album index per position of a code; -1 for a code no record has.
    std::vector<qint32> albumOf(size_t(codes.size()), -1);
    for (qsizetype k = 0; k < codes.size(); ++k) {
        const auto it = records.constFind(codes[k]);
        if (it == records.constEnd())
            continue;
        albumOf[size_t(k)] = qint32(found.albums.size());
        found.albums.push_back({it->Title, it->CDName});
    }
    for (size_t i = first; i < found.rows.size(); ++i)
        found.rows[i].album = albumOf[size_t(positions[i - first])];
}

int searchSoftware(const Catalogue& catalogue, const TitleQuery& query, FoundTitles& out)
{
    const size_t before = out.rows.size();
    const QString path = catalogue.filePath(kMainFile);
    QFile file(path);
    openForReading(file);
    searchSoftwareRecords(file, path, query, out);
    return int(out.rows.size() - before);
}

int searchMelodies(const Catalogue& catalogue, const TitleQuery& query, FoundTitles& out)
{
    const size_t before = out.rows.size();
    const QString path = catalogue.filePath(kMelodyFile);
    std::exception_ptr melodyFailure;
    {
        QFile file(path);
        try {
            openForReading(file);
            searchMelodyRecords(file, path, query, out);
        } catch (const FileError&) {
            melodyFailure = std::current_exception();
        }
    } // Melody.scl is closed before Main.scl is opened
    // A failure of Main.scl leaves the melodies listed, without their albums.
    attachAlbums(catalogue, out, before);
    if (melodyFailure)
        std::rethrow_exception(melodyFailure);
    return int(out.rows.size() - before);
}

namespace {

// Sorting texts by their bytes, each byte standing for its rank in a table:
// the identity for byte order, or the order of the UTF-16 code units that
// the bytes stand for. A stable most-significant-byte radix sort: a counting
// pass per byte position over the texts still equal up to it, so titles that
// share long beginnings cost no repeated comparisons. The texts start in file
// order and every pass keeps order, so equal texts stay in file order.
using TextRef = ResultSorter::Item;

using Ranks = std::array<uchar, 256>;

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
// (the decoding gives every byte its own unit).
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

// The ranked texts start in the pool in file order, so the first windows of
// all items are read front to back; only texts still equal after 24 bytes
// are read again, out of order.
void sortTexts(std::vector<TextRef>& items, std::vector<TextRef>& scratch, std::vector<quint32>& counts,
               const uchar* pool, std::vector<int>& order)
{
    constexpr size_t kSmall = 48; // below this, insertion sort beats a counting pass
    constexpr qint32 kBlock = 8 * kWindows;
    scratch.resize(items.size());
    order.resize(items.size());
    for (TextRef& t : items) {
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
    auto settle = [&](const TextRef* from, size_t begin, size_t count) {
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
        auto bucketOf = [](const TextRef& t) -> size_t {
            if (t.length == 0)
                return 0;
            const size_t first = 1 + size_t(t.key[0] >> 56) * 257;
            return t.length == 1 ? first : first + 1 + size_t((t.key[0] >> 48) & 0xFF);
        };
        counts.assign(kWideBuckets, 0);
        for (const TextRef& t : items)
            ++counts[bucketOf(t)];
        quint32 sum = 0;
        for (quint32& c : counts) { // each count becomes where its bucket starts
            const quint32 n = c;
            c = sum;
            sum += n;
        }
        for (const TextRef& t : items)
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
        TextRef* const a = (r.inScratch ? scratch.data() : items.data()) + r.begin;
        TextRef* const out = (r.inScratch ? items.data() : scratch.data()) + r.begin;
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
            auto less = [&](const TextRef& x, const TextRef& y) {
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
                const TextRef moving = a[i];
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
        auto bucketOf = [&](const TextRef& t) {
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
                settle(a, r.begin, n); // all ended here: equal, in file order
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

template <typename TextOf>
void orderByTexts(size_t count, const Ranks& rank, TextOf textOf, std::vector<TextRef>& items,
                  std::vector<TextRef>& scratch, std::vector<quint32>& counts, std::vector<uchar>& pool,
                  std::vector<int>& order)
{
    items.resize(count);
    pool.clear();
    for (size_t i = 0; i < count; ++i) {
        const QByteArrayView text = textOf(i);
        items[i].offset = qsizetype(pool.size());
        items[i].length = qint32(text.size());
        items[i].index = qint32(i);
        const size_t at = pool.size();
        pool.resize(at + size_t(text.size()));
        if (!text.isEmpty())
            std::memcpy(pool.data() + at, text.data(), size_t(text.size()));
    }
    rankBytes(pool, rank);
    pool.resize(pool.size() + kPoolPadding, 0);
    sortTexts(items, scratch, counts, pool.data(), order);
}

// The titles lie one after the other already: one copy makes the pool.
void orderByTitles(const FoundTitles& found, const Ranks& rank, std::vector<TextRef>& items,
                   std::vector<TextRef>& scratch, std::vector<quint32>& counts, std::vector<uchar>& pool,
                   std::vector<int>& order)
{
    const size_t count = found.rows.size();
    items.resize(count);
    for (size_t i = 0; i < count; ++i)
        items[i] = {{}, found.rows[i].titleOffset, qint32(found.rows[i].titleLength), qint32(i)};
    pool.resize(found.titleBytes.size() + kPoolPadding);
    if (!found.titleBytes.empty())
        std::memcpy(pool.data(), found.titleBytes.data(), found.titleBytes.size());
    std::fill(pool.end() - kPoolPadding, pool.end(), uchar(0));
    rankBytes(pool, rank);
    sortTexts(items, scratch, counts, pool.data(), order);
}

// The titles in a collation other than C's, by the collator's sort keys.
void orderByCollator(const FoundTitles& found, const QLocale& locale, std::vector<int>& order)
{
    const size_t count = found.rows.size();
    const QCollator collator(locale);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(count);
    for (const FoundTitle& r : found.rows)
        keys.push_back(collator.sortKey(fromAnsi(found.titleText(r))));
    order.resize(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        return c != 0 ? c < 0 : a < b;
    });
}

} // namespace

void ResultSorter::sort(const FoundTitles& found, ResultComparison cmp, std::vector<int>& order, const QLocale& locale)
{
    const auto& rows = found.rows;
    const size_t count = rows.size();
    switch (cmp) {
    case ResultComparison::Title:
        orderByTitles(found, byteRanks(), m_items, m_scratch, m_counts, m_pool, order);
        return;
    case ResultComparison::CDName:
        orderByTexts(
            count, byteRanks(), [&](size_t i) { return found.cdNameText(rows[i]); }, m_items, m_scratch, m_counts,
            m_pool, order);
        return;
    case ResultComparison::Album:
        orderByTexts(
            count, byteRanks(), [&](size_t i) { return found.albumText(rows[i]); }, m_items, m_scratch, m_counts,
            m_pool, order);
        return;
    case ResultComparison::Size: {
        // The size text denotes the size exactly, so its number is the size itself.
        order.resize(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return rows[size_t(a)].size < rows[size_t(b)].size; });
        return;
    }
    case ResultComparison::None:
        // The C locale compares UTF-16 code units; any other has its collator.
        if (locale.language() == QLocale::C)
            orderByTitles(found, utf16Ranks(), m_items, m_scratch, m_counts, m_pool, order);
        else
            orderByCollator(found, locale, order);
        return;
    }
}

std::vector<int> orderResults(const FoundTitles& found, ResultComparison cmp, const QLocale& locale)
{
    std::vector<int> order;
    ResultSorter().sort(found, cmp, order, locale);
    return order;
}

} // namespace lorvo
