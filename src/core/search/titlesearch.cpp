#include "core/search/titlesearch.h"

#include "core/catalogue/records.h"
#include "core/catalogue/recordscan.h"
#include "core/cds/titleid.h"
#include "core/text/codec.h"
#include "core/text/numbers.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>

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

namespace {

static_assert(sw::Title + 1 + 64 <= kSoftwareRecordSize &&
                  sw::Title + 1 + (sw::TitleSlot - 1) + 7 <= kSoftwareRecordSize,
              "the matcher's reads of a title stay inside the record");
static_assert(mel::Title + 1 + 64 <= kMelodyRecordSize &&
                  mel::Title + 1 + (mel::TitleSlot - 1) + 7 <= kMelodyRecordSize,
              "the matcher's reads of a title stay inside the record");

// The test and the row of each kind of record, for the sequential and the
// parallel passes alike.
inline void takeSoftware(const TitleMatcher& matches, const char* record, FoundTitles& out)
{
    const QByteArrayView title = slotText(record + sw::Title, sw::TitleSlot);
    if (!matches(title.data(), title.size()))
        return;
    FoundTitle& row = out.append(FoundTitle::Software, readI32(record + sw::Code), readI64(record + sw::Size), title);
    setCDName(row, slotText(record + sw::CDName, sw::CDNameSlot));
}

inline void takeMelody(const TitleMatcher& matches, const char* record, FoundTitles& out)
{
    const QByteArrayView title = slotText(record + mel::Title, mel::TitleSlot);
    if (!matches(title.data(), title.size()))
        return;
    FoundTitle& row = out.append(FoundTitle::Melody, readI32(record + mel::Code), readI64(record + mel::Size), title);
    row.albumCode = readI32(record + mel::AlbumCode);
}

// Appends one range's rows (no albums yet) to the rows found before it.
void appendRange(FoundTitles& out, FoundTitles& range)
{
    const qsizetype shift = qsizetype(out.titleBytes.size());
    out.titleBytes.insert(out.titleBytes.end(), range.titleBytes.begin(), range.titleBytes.end());
    const size_t first = out.rows.size();
    out.rows.insert(out.rows.end(), range.rows.begin(), range.rows.end());
    for (size_t i = first; i < out.rows.size(); ++i)
        out.rows[i].titleOffset += shift;
    range.clear();
}

// Every record of the file that passes the query, in file order, on the scan
// threads: each range collects its own rows, appended to `out` in file order.
template <typename Take>
void searchFile(const QString& path, int recordSize, const TitleQuery& query, FoundTitles& out, Take take)
{
    const TitleMatcher matches(query);
    scanFileInRanges<FoundTitles>(
        path, recordSize,
        [&](FoundTitles& range, const char* record) {
            take(matches, record, range);
            return true;
        },
        [&](FoundTitles& range) { appendRange(out, range); });
}

} // namespace

void searchSoftwareRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out)
{
    const TitleMatcher matches(query);
    scanRecords(device, name, kSoftwareRecordSize, [&](const char* record) {
        takeSoftware(matches, record, out);
        return true;
    });
}

void searchMelodyRecords(QIODevice& device, const QString& name, const TitleQuery& query, FoundTitles& out)
{
    const TitleMatcher matches(query);
    scanRecords(device, name, kMelodyRecordSize, [&](const char* record) {
        takeMelody(matches, record, out);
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
    searchFile(catalogue.filePath(kMainFile), kSoftwareRecordSize, query, out,
               [](const TitleMatcher& m, const char* r, FoundTitles& o) { takeSoftware(m, r, o); });
    return int(out.rows.size() - before);
}

int searchMelodies(const Catalogue& catalogue, const TitleQuery& query, FoundTitles& out)
{
    const size_t before = out.rows.size();
    const QString path = catalogue.filePath(kMelodyFile);
    std::exception_ptr melodyFailure;
    try {
        searchFile(path, kMelodyRecordSize, query, out,
                   [](const TitleMatcher& m, const char* r, FoundTitles& o) { takeMelody(m, r, o); });
        // Melody.scl is closed before Main.scl is opened
    } catch (const FileError&) {
        melodyFailure = std::current_exception();
    }
    // A failure of Main.scl leaves the melodies listed, without their albums.
    attachAlbums(catalogue, out, before);
    if (melodyFailure)
        std::rethrow_exception(melodyFailure);
    return int(out.rows.size() - before);
}

void orderResults(ListSorter& sorter, const FoundTitles& found, ResultComparison cmp, std::vector<int>& order,
                  const QLocale& locale)
{
    order.resize(found.rows.size());
    std::iota(order.begin(), order.end(), 0);
    sorter.sort(std::span<int>(order), found, orderEntry(kResultOrders, cmp), locale);
}

} // namespace lorvo
