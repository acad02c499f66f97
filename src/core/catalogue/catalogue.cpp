#include "core/catalogue/catalogue.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <memory>

namespace lorvo {

namespace {

constexpr qsizetype kChunkBytes = 64 * 1024;

// Delivers each whole record of an open device to onRecord until it returns
// false. The chunk is a whole number of records, so a record never straddles
// two reads and nothing is copied per record; a short tail is never delivered.
// When a read fails, the whole records that did arrive are still delivered
// first, as a record-at-a-time reader would have done, and then FileError is
// thrown (unless onRecord already stopped the pass).
template <typename F> void scanRecords(QIODevice& device, const QString& name, int recordSize, F&& onRecord)
{
    const qsizetype chunk = std::max<qsizetype>(1, kChunkBytes / recordSize) * recordSize;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(chunk));
    for (;;) {
        qsizetype filled = 0;
        bool failed = false;
        while (filled < chunk) {
            const qint64 got = device.read(buffer.get() + filled, chunk - filled);
            if (got <= 0) {
                failed = got < 0;
                break;
            }
            filled += qsizetype(got);
        }
        const char* const end = buffer.get() + (filled - filled % recordSize);
        for (const char* record = buffer.get(); record < end; record += recordSize) {
            if (!onRecord(record))
                return;
        }
        if (failed)
            throw FileError(name, device.errorString(), FileError::Operation::Read);
        if (filled < chunk)
            return;
    }
}

void openForReading(QFile& file)
{
    // Unbuffered: the chunks go straight from the system into our buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError(file.fileName(), file.errorString());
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
    scanFile(path, recordSize, [&](const char* record) {
        if (readI32(record) != key)
            return true;
        found = decode(record);
        return false;
    });
    return found;
}

// A bit per hash bucket of the wanted keys: most records of a pass are not
// wanted, and one bit test rejects them before the set is consulted.
class KeyFilter {
public:
    explicit KeyFilter(const QSet<qint32>& keys)
    {
        int bits = 10;
        while (bits < 22 && (qsizetype(1) << bits) < keys.size() * 32)
            ++bits;
        m_shift = 32 - bits;
        m_words.assign(size_t(1) << (bits - 6), 0);
        for (qint32 k : keys) {
            const quint32 h = bucket(k);
            m_words[h >> 6] |= quint64(1) << (h & 63);
        }
    }
    bool mayContain(qint32 key) const
    {
        const quint32 h = bucket(key);
        return (m_words[h >> 6] >> (h & 63)) & 1;
    }

private:
    quint32 bucket(qint32 key) const { return (quint32(key) * 0x9E3779B1u) >> m_shift; }
    std::vector<quint64> m_words;
    int m_shift = 0;
};

template <typename Record, typename Decode>
QHash<qint32, Record> findMany(const QString& path, int recordSize, const QList<qint32>& codes, Decode decode)
{
    QHash<qint32, Record> found;
    if (codes.isEmpty())
        return found;
    QSet<qint32> pending(codes.cbegin(), codes.cend());
    const KeyFilter filter(pending);
    found.reserve(pending.size());
    scanFile(path, recordSize, [&](const char* record) {
        const qint32 key = readI32(record);
        if (!filter.mayContain(key) || !pending.remove(key))
            return true; // not wanted, or an earlier record already won
        found.insert(key, decode(record));
        return !pending.isEmpty();
    });
    return found;
}

bool containsBytes(QByteArrayView haystack, QByteArrayView needle)
{
    if (needle.size() > haystack.size())
        return false;
    const char first = needle[0];
    const char* p = haystack.data();
    const char* const last = haystack.data() + (haystack.size() - needle.size());
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, first, size_t(last - p + 1)));
        if (!p)
            return false;
        if (std::memcmp(p + 1, needle.data() + 1, size_t(needle.size() - 1)) == 0)
            return true;
        ++p;
    }
    return false;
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

QHash<qint32, TSoftwareRecord> Catalogue::FindSoftwareBatch(const QList<qint32>& codes) const
{
    return findMany<TSoftwareRecord>(filePath(kMainFile), kSoftwareRecordSize, codes, decodeSoftware);
}

QHash<qint32, TMelodyRecord> Catalogue::FindMelodyBatch(const QList<qint32>& codes) const
{
    return findMany<TMelodyRecord>(filePath(kMelodyFile), kMelodyRecordSize, codes, decodeMelody);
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

void Catalogue::filterSoftwareRecords(QIODevice& device, const QString& name, qint32 categoryId,
                                      QByteArrayView filter, bool fromStart, std::vector<SoftwareRow>& rows)
{
    scanRecords(device, name, kSoftwareRecordSize, [&](const char* record) {
        if (readI32(record + sw::CategoryId) != categoryId)
            return true;
        const QByteArrayView title = slotText(record + sw::Title, sw::TitleSlot);
        if (!filter.isEmpty()) {
            // The first occurrence starts the title exactly when the title starts with the filter.
            const bool match = fromStart ? title.startsWith(filter) : containsBytes(title, filter);
            if (!match)
                return true;
        }
        const QByteArrayView cdName = slotText(record + sw::CDName, sw::CDNameSlot);
        SoftwareRow& row = rows.emplace_back();
        row.code = readI32(record + sw::Code);
        row.size = readI64(record + sw::Size);
        row.titleLength = quint8(title.size());
        row.cdNameLength = quint8(cdName.size());
        std::memcpy(row.title, title.data(), size_t(title.size()));
        std::memcpy(row.cdName, cdName.data(), size_t(cdName.size()));
        return true;
    });
}

void Catalogue::filterSoftware(qint32 categoryId, QByteArrayView filter, bool fromStart,
                               std::vector<SoftwareRow>& rows) const
{
    const QString path = filePath(kMainFile);
    QFile file(path);
    openForReading(file);
    filterSoftwareRecords(file, path, categoryId, filter, fromStart, rows);
}

InfoLines Catalogue::readInfo() const
{
    return readTextLines(filePath(kInfoFile), 7);
}

InfoLines readTextLines(const QString& path, int maxLines)
{
    QFile file(path);
    openForReading(file);
    InfoLines result;
    QByteArray pending;
    char chunk[4096];
    auto takeLine = [&](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        result.lines.append(std::move(line));
    };
    while (result.lines.size() < maxLines) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0)
            throw FileError(path, file.errorString(), FileError::Operation::Read);
        if (got == 0) {
            if (!pending.isEmpty())
                takeLine(std::move(pending));
            break;
        }
        pending.append(chunk, qsizetype(got));
        qsizetype start = 0;
        for (qsizetype nl; result.lines.size() < maxLines && (nl = pending.indexOf('\n', start)) >= 0; start = nl + 1)
            takeLine(pending.mid(start, nl - start));
        pending.remove(0, start);
    }
    return result;
}

} // namespace lorvo
