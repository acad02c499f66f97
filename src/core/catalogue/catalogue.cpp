#include "core/catalogue/catalogue.h"

#include "core/catalogue/recordscan.h"
#include "core/text/titlematcher.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace lorvo {

namespace {

// The hot loops read keys straight from the chunk buffer; these inline loads
// keep that to a few instructions per record.
inline qint32 keyAt(const char* p)
{
    return qFromLittleEndian<qint32>(p);
}

inline qint64 int64At(const char* p)
{
    return qFromLittleEndian<qint64>(p);
}

template <typename F> void scanFile(const QString& path, int recordSize, F&& onRecord)
{
    QFile file(path);
    openForReading(file);
    scanRecords(file, path, recordSize, std::forward<F>(onRecord));
}

template <typename Record, typename Decode>
std::optional<Record> findFirst(const QString& path, int recordSize, qint32 key, Decode decode)
{
    std::optional<Record> found;
    scanFileInRanges<std::optional<Record>>(
        path, recordSize,
        [&](std::optional<Record>& hit, const char* record) {
            if (keyAt(record) != key)
                return true;
            hit = decode(record);
            return false; // the first record with the key wins; later ranges are dropped
        },
        [&](std::optional<Record>& hit) {
            if (hit && !found)
                found = std::move(hit);
        });
    return found;
}

// The keys a batch lookup looks for. A bitmap with one bit per bucket
// rejects most records of a pass with one bit test (its bucket folds the high
// bits onto the low ones, so ascending codes walk it in order); the rest are
// looked up in a flat open-addressing table that stays in the cache. Both are
// made once per lookup and only read after; what each range has found so far
// is a Taker's own, a bit per slot, so no range copies the tables.
class WantedKeys {
public:
    explicit WantedKeys(const QList<qint32>& keys)
    {
        m_filterBits = 10;
        while (m_filterBits < 22 && (qsizetype(1) << m_filterBits) < keys.size() * 32)
            ++m_filterBits;
        m_filter.assign(size_t(1) << (m_filterBits - 6), 0);
        m_tableBits = 4;
        while ((qsizetype(1) << m_tableBits) < keys.size() * 2)
            ++m_tableBits;
        m_keys.assign(size_t(1) << m_tableBits, 0);
        m_used.assign(m_keys.size() / 64 + 1, 0);
        for (qint32 k : keys) {
            const quint32 b = filterBucket(k);
            m_filter[b >> 6] |= quint64(1) << (b & 63);
            quint32 slot = tableSlot(k);
            while (test(m_used, slot) && m_keys[slot] != k)
                slot = (slot + 1) & mask();
            if (!test(m_used, slot)) {
                set(m_used, slot);
                m_keys[slot] = k;
                ++m_count;
            }
        }
    }

    // The keys one reader has yet to meet.
    class Taker {
    public:
        explicit Taker(const WantedKeys& keys) : m_keys(&keys), m_found(keys.m_used.size(), 0), m_pending(keys.m_count)
        {
        }
        // True the first time a wanted key is offered, false otherwise.
        bool take(qint32 key)
        {
            const quint32 slot = m_keys->slotOf(key);
            if (slot == kNoSlot || test(m_found, slot))
                return false;
            set(m_found, slot);
            --m_pending;
            return true;
        }
        qsizetype pending() const { return m_pending; }

    private:
        const WantedKeys* m_keys;
        std::vector<quint64> m_found;
        qsizetype m_pending;
    };

private:
    static constexpr quint32 kNoSlot = ~quint32(0);
    // The table slot of a wanted key; kNoSlot for any other.
    quint32 slotOf(qint32 key) const
    {
        const quint32 b = filterBucket(key);
        if (!((m_filter[b >> 6] >> (b & 63)) & 1))
            return kNoSlot;
        for (quint32 slot = tableSlot(key); test(m_used, slot); slot = (slot + 1) & mask()) {
            if (m_keys[slot] == key)
                return slot;
        }
        return kNoSlot;
    }
    static bool test(const std::vector<quint64>& bits, quint32 i) { return (bits[i >> 6] >> (i & 63)) & 1; }
    static void set(std::vector<quint64>& bits, quint32 i) { bits[i >> 6] |= quint64(1) << (i & 63); }
    quint32 mask() const { return (quint32(1) << m_tableBits) - 1; }
    quint32 filterBucket(qint32 key) const
    {
        const quint32 k = quint32(key);
        return (k ^ (k >> m_filterBits) ^ (k >> (2 * m_filterBits % 32))) & ((quint32(1) << m_filterBits) - 1);
    }
    quint32 tableSlot(qint32 key) const { return (quint32(key) * 0x9E3779B1u) >> (32 - m_tableBits); }

    std::vector<quint64> m_filter;
    int m_filterBits = 10;
    std::vector<qint32> m_keys;
    std::vector<quint64> m_used;
    int m_tableBits = 4;
    qsizetype m_count = 0;
};

// What one range of a batch lookup found: the keys it still waits for, and its
// hits in file order.
template <typename Hit> struct BatchRange {
    std::optional<WantedKeys::Taker> wanted;
    std::vector<std::pair<qint32, Hit>> hits;
};

// Each range looks for every key and keeps its first hit of each; in file
// order, the first range's hit of a key wins, and only it is handed to keep(),
// once per key. A range that has found every key ends the pass: the ranges
// after it could only find later records.
template <typename Hit, typename MakeHit, typename Keep>
void batchLookup(const QString& path, int recordSize, const QList<qint32>& codes, MakeHit makeHit, Keep keep)
{
    const WantedKeys all(codes);
    WantedKeys::Taker notKept(all);
    scanFileInRanges<BatchRange<Hit>>(
        path, recordSize,
        [&](BatchRange<Hit>& range, const char* record) {
            if (!range.wanted)
                range.wanted.emplace(all);
            const qint32 key = keyAt(record);
            if (!range.wanted->take(key))
                return true; // not wanted, or an earlier record of the range already won
            range.hits.emplace_back(key, makeHit(record));
            return range.wanted->pending() > 0;
        },
        [&](BatchRange<Hit>& range) {
            for (auto& [key, hit] : range.hits) {
                if (notKept.take(key))
                    keep(key, std::move(hit));
            }
        });
}

QSet<qint32> existing(const QString& path, int recordSize, const QList<qint32>& codes)
{
    QSet<qint32> found;
    if (codes.isEmpty())
        return found;
    batchLookup<char>(
        path, recordSize, codes, [](const char*) { return char(0); }, [&](qint32 key, char) { found.insert(key); });
    return found;
}

// The text of the Title slot, inline for the loop that looks at every record.
inline QByteArrayView titleText(const char* record)
{
    const char* const slot = record + sw::Title;
    return {slot + 1, std::min<int>(uchar(slot[0]), sw::TitleSlot - 1)};
}

} // namespace

void forEachRecord(const QString& path, int recordSize, const std::function<bool(const char*)>& onRecord)
{
    scanFile(path, recordSize, onRecord);
}

void forEachRecord(QIODevice& device, const QString& name, int recordSize,
                   const std::function<bool(const char*)>& onRecord)
{
    scanRecords(device, name, recordSize, onRecord);
}

Catalogue::Catalogue(QString folder)
{
    m_folder = folder.isEmpty() ? QDir::currentPath() : QDir::fromNativeSeparators(folder);
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString Catalogue::filePath(const char* name) const
{
    return m_folder + QLatin1String(name);
}

QString Catalogue::picturePath(qint32 code) const
{
    return m_folder + QString::number(code) + QLatin1String(".jpg");
}

QString Catalogue::placeholderPath() const
{
    return filePath(kPlaceholderPicture);
}

std::optional<TSoftwareRecord> Catalogue::FindSoftware(qint32 code) const
{
    return findFirst<TSoftwareRecord>(filePath(kMainFile), kSoftwareRecordSize, code, decodeSoftware);
}

std::optional<TMelodyRecord> Catalogue::FindMelody(qint32 code) const
{
    return findFirst<TMelodyRecord>(filePath(kMelodyFile), kMelodyRecordSize, code, decodeMelody);
}

std::optional<TCategoryRecord> Catalogue::FindCategory(qint32 id) const
{
    return findFirst<TCategoryRecord>(filePath(kCategoryFile), kCategoryRecordSize, id, decodeCategory);
}

void Catalogue::FindTitlesBatch(
    const QList<qint32>& codes,
    const std::function<void(qint32 code, QByteArray&& title, QByteArray&& cdName)>& found) const
{
    if (codes.isEmpty())
        return;
    using Texts = std::pair<QByteArray, QByteArray>;
    batchLookup<Texts>(
        filePath(kMainFile), kSoftwareRecordSize, codes,
        [](const char* record) {
            return Texts(slotText(record + sw::Title, sw::TitleSlot).toByteArray(),
                         slotText(record + sw::CDName, sw::CDNameSlot).toByteArray());
        },
        [&](qint32 key, Texts&& texts) { found(key, std::move(texts.first), std::move(texts.second)); });
}

QSet<qint32> Catalogue::ExistingSoftware(const QList<qint32>& codes) const
{
    return existing(filePath(kMainFile), kSoftwareRecordSize, codes);
}

QSet<qint32> Catalogue::ExistingMelodies(const QList<qint32>& codes) const
{
    return existing(filePath(kMelodyFile), kMelodyRecordSize, codes);
}

std::vector<TCategoryRecord> Catalogue::readCategories() const
{
    std::vector<TCategoryRecord> categories;
    scanFile(filePath(kCategoryFile), kCategoryRecordSize, [&](const char* record) {
        categories.push_back(decodeCategory(record));
        return true;
    });
    return categories;
}

namespace {

// Whether a record of Main.scl belongs in the list of the category and filter.
// The list's filter: the title holds it byte for byte (or begins with it).
using ListFilter = TitleMatcher<LetterCase::Exact>;
static_assert(sw::Title + 1 + 64 <= kSoftwareRecordSize &&
                  sw::Title + 1 + (sw::TitleSlot - 1) + 7 <= kSoftwareRecordSize,
              "the filter's reads of a title stay inside the record");

inline bool listedBy(const char* record, qint32 categoryId, const ListFilter& filter)
{
    if (keyAt(record + sw::CategoryId) != categoryId)
        return false;
    const QByteArrayView title = titleText(record);
    return filter(title.data(), title.size());
}

// Appends a listed record; false once the rows are full, which happens only
// at sizes no list can show (the rows that fit stay).
template <typename Rows> inline bool appendListed(Rows& rows, const char* record)
{
    return rows.appendSlots(keyAt(record + sw::Code), int64At(record + sw::Size), record + sw::Title,
                            record + sw::CDName);
}

} // namespace

void Catalogue::filterSoftwareRecords(QIODevice& device, const QString& name, qint32 categoryId, QByteArrayView filter,
                                      bool fromStart, SoftwareRows& rows)
{
    const ListFilter listed(filter, fromStart);
    scanRecords(device, name, kSoftwareRecordSize, [&](const char* record) {
        return !listedBy(record, categoryId, listed) || appendListed(rows, record);
    });
}

void Catalogue::filterSoftware(qint32 categoryId, QByteArrayView filter, bool fromStart, SoftwareRows& rows,
                               JoinablePass* joinable) const
{
    const QString path = filePath(kMainFile);
    QFile file(path);
    openForReading(file);
    const qint64 records = file.size() / kSoftwareRecordSize;
    // Shared by the scan threads: one range per thread, as they all start at
    // once. Run on one thread that another may join later: ranges small
    // enough that the joining thread finds some left.
    const std::vector<RecordRange> ranges =
        joinable ? recordRanges(records, kSoftwareRecordSize, 8, 2) : recordRanges(records, kSoftwareRecordSize, 1);
    if (ranges.empty() || !rows.beginRanges(qsizetype(records))) {
        rows.reserve(rows.size() + qsizetype(records));
        filterSoftwareRecords(file, path, categoryId, filter, fromStart, rows);
        return;
    }
    // Each range writes its rows where its records stand; the gaps close after.
    std::vector<SoftwareRows::RangeWriter> writers;
    writers.reserve(ranges.size());
    for (const RecordRange& range : ranges)
        writers.push_back(rows.rangeWriter(qsizetype(range.first)));
    // A thread that takes another range writes on in the text block it
    // wrote last (blocks are large pages, and a part-used one is wasted).
    std::mutex lastRangeMutex;
    std::vector<std::pair<std::thread::id, int>> lastRangeOf; // per thread
    const auto continueOnThisThread = [&](int r) {
        const std::lock_guard lock(lastRangeMutex);
        const std::thread::id me = std::this_thread::get_id();
        for (auto& [thread, last] : lastRangeOf) {
            if (thread == me) {
                writers[size_t(r)].continueBlockOf(writers[size_t(last)]);
                last = r;
                return;
            }
        }
        lastRangeOf.emplace_back(me, r);
    };
    const ListFilter listed(filter, fromStart);
    const RangesEnd end = scanRanges(
        file, path, kSoftwareRecordSize, ranges,
        [&](int r) {
            continueOnThisThread(r);
            return [&writer = writers[size_t(r)], categoryId, &listed](const char* record) {
                return !listedBy(record, categoryId, listed) || appendListed(writer, record);
            };
        },
        joinable);
    rows.finishRanges(std::span(writers.data(), size_t(end.kept())));
    if (end.failure)
        std::rethrow_exception(end.failure);
}

InfoLines Catalogue::readInfo() const
{
    return readTextLines(filePath(kInfoFile), 7);
}

InfoLines readTextLines(const QString& path, int maxLines, int maxLineBytes)
{
    QFile file(path);
    openForReading(file);
    InfoLines result;
    if (maxLines <= 0)
        return result;
    maxLineBytes = std::max(maxLineBytes, 0);
    // One byte beyond the cut is kept so that a CR right before the LF of a
    // line of exactly maxLineBytes is still recognised as the line end.
    const qsizetype keep = qsizetype(maxLineBytes) + 1;
    QByteArray line;
    qint64 lineLength = 0; // the whole line's length, also the bytes skipped
    auto takeLine = [&] {
        if (lineLength <= keep && line.endsWith('\r'))
            line.chop(1);
        line.truncate(maxLineBytes);
        result.lines.append(std::move(line));
        line = QByteArray();
        lineLength = 0;
    };
    const auto chunk = std::make_unique_for_overwrite<char[]>(size_t(kChunkBytes));
    // Every byte is looked at once: a line far longer than the cut costs one
    // pass, and nothing past the cut is stored.
    while (result.lines.size() < maxLines) {
        const qint64 got = file.read(chunk.get(), kChunkBytes);
        if (got < 0)
            throw FileError(path, file.errorString(), FileError::Operation::Read);
        if (got == 0) {
            if (lineLength > 0)
                takeLine();
            break;
        }
        const char* p = chunk.get();
        const char* const end = p + got;
        while (p < end && result.lines.size() < maxLines) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* const stop = nl ? nl : end;
            const qsizetype piece = qsizetype(stop - p);
            if (line.size() < keep)
                line.append(p, std::min<qsizetype>(piece, keep - line.size()));
            lineLength += piece;
            if (!nl)
                break;
            takeLine();
            p = nl + 1;
        }
    }
    return result;
}

} // namespace lorvo
